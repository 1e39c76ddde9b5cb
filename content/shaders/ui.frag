#version 330 core
// Images (colour times picture) and glyphs (colour times the coverage in the font atlas's red channel).
// PLAIN: images of a plain colour, no picture read.
in vec2 vUv;
flat in vec4 vColor;
flat in float vCoverage;

uniform sampler2D uTexture;

out vec4 fragColor;

void main() {
#ifdef PLAIN
  fragColor = vColor;
#else
  vec4 t = texture(uTexture, vUv);
  fragColor = vCoverage > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
#endif
}
