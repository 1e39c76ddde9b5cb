#version 330 core
// The dissolve surface: a pixel whose dissolve-map value lies below _DissolveAmount is gone; the band
// of _DissolveWidth above it glows in _DissolveColor; the rest is the lit surface.
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _DissolveMap;
uniform float _DissolveAmount;
uniform float _DissolveWidth;
uniform vec4 _DissolveColor;
uniform sampler2D uNormalMap;
uniform bool uHasNormalMap;
uniform float uTiling;
uniform vec3 uEmission;

out vec4 fragColor;

// @lighting

void main() {
  float noise = texture(_DissolveMap, vUv).r;
  // Amount 0 keeps the whole surface, even where the map is 0.
  if (_DissolveAmount > 0.0 && noise < _DissolveAmount) discard;
  vec2 uv = surfaceUv(vUv, vWorld, vNormal, uTiling);
  vec4 base = _Color * texture(_MainTex, uv);
  vec3 n = bentNormal(vNormal, vWorld, uv, uNormalMap, uHasNormalMap);
  vec3 c = toLinear(base.rgb) * lightAt(vWorld, n) + toLinear(uEmission);
  vec3 shown = finish(c, vWorld);
  if (_DissolveAmount > 0.0 && noise < _DissolveAmount + _DissolveWidth) shown = _DissolveColor.rgb;
  fragColor = vec4(shown, base.a);
}
