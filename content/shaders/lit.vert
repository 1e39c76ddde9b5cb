#version 330 core
// Every mesh: world position, normal and picture coordinates for the surface programs.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;

out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;

void main() {
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
