#version 330 core
// Images (colour times picture) and glyphs (colour times the coverage in the font atlas's red channel).
in vec2 vUv;

uniform sampler2D uTexture;
uniform vec4 uColor;
uniform bool uCoverage;

out vec4 fragColor;

void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uCoverage ? vec4(uColor.rgb, uColor.a * t.r) : uColor * t;
}
