#version 330 core
// The plain lit surface: main colour times main picture under the scene's lights, with a normal
// map, emission, fog and tone mapping.
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D uNormalMap;
uniform bool uHasNormalMap;
uniform float uTiling;
uniform vec3 uEmission;

out vec4 fragColor;

// @lighting

void main() {
  vec2 uv = surfaceUv(vUv, vWorld, vNormal, uTiling);
  vec4 base = _Color * texture(_MainTex, uv);
  vec3 n = bentNormal(vNormal, vWorld, uv, uNormalMap, uHasNormalMap);
  vec3 c = toLinear(base.rgb) * lightAt(vWorld, n) + toLinear(uEmission);
  fragColor = vec4(finish(c, vWorld), base.a);
}
