#version 330 core
// Every mesh: world position, normal and picture coordinates for the surface programs, and the
// position in each shadow map (offset along the normal, against self-shadowing), which is linear
// in the world and so is interpolated exactly.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix[3];

out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vShadow[3];

// The same position in the depth pass as in the shaded one, so the latter passes at equal depth.
invariant gl_Position;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vec4 offset = vec4(world.xyz + normalize(vNormal) * 0.04, 1.0);
  for (int i = 0; i < 3; ++i) vShadow[i] = uShadowMatrix[i] * offset;
  gl_Position = uViewProjection * world;
}
