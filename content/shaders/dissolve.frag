#version 330 core
// The dissolve surface: a pixel whose dissolve-map value lies below _DissolveAmount is gone; the band
// of _DissolveWidth above it glows in _DissolveColor; the rest is the plain lit surface.
in vec3 vNormal;
in vec2 vUv;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _DissolveMap;
uniform float _DissolveAmount;
uniform float _DissolveWidth;
uniform vec4 _DissolveColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;

out vec4 fragColor;

void main() {
  float noise = texture(_DissolveMap, vUv).r;
  // Amount 0 keeps the whole surface, even where the map is 0.
  if (_DissolveAmount > 0.0 && noise < _DissolveAmount) discard;
  vec4 base = _Color * texture(_MainTex, vUv);
  float diffuse = max(dot(normalize(vNormal), uLightDirection), 0.0);
  vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
  if (_DissolveAmount > 0.0 && noise < _DissolveAmount + _DissolveWidth) lit = _DissolveColor.rgb;
  fragColor = vec4(lit, base.a);
}
