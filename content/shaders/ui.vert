#version 330 core
// User-interface quads in target pixels from the lower-left corner.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;

uniform vec2 uTargetSize;

out vec2 vUv;

void main() {
  vUv = aUv;
  gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
