#version 330 core
// User-interface quads in target pixels from the lower-left corner, each vertex with its colour
// and whether its picture is a glyph's coverage (flat: the same for every pixel of a quad).
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aCoverage;

uniform vec2 uTargetSize;

out vec2 vUv;
flat out vec4 vColor;
flat out float vCoverage;

void main() {
  vUv = aUv;
  vColor = aColor;
  vCoverage = aCoverage;
  gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
