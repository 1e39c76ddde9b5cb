#version 330 core
// The plain lit surface: main colour times main picture, one directional light and an ambient term.
in vec3 vNormal;
in vec2 vUv;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 uLightDirection;  // towards the light, unit length
uniform vec3 uLightColor;
uniform vec3 uAmbient;

out vec4 fragColor;

void main() {
  vec4 base = _Color * texture(_MainTex, vUv);
  float diffuse = max(dot(normalize(vNormal), uLightDirection), 0.0);
  fragColor = vec4(base.rgb * (uAmbient + uLightColor * diffuse), base.a);
}
