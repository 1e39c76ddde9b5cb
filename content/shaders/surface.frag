#version 330 core
// The lit surface: main colour times main picture under the scene's lights, with a normal map,
// emission, fog and tone mapping. With DISSOLVE, the dissolve surface: a pixel whose dissolve-map
// value lies below _DissolveAmount is gone, and the band of _DissolveWidth above it glows in
// _DissolveColor.
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 uEmission;
#ifdef DISSOLVE
uniform sampler2D _DissolveMap;
uniform float _DissolveAmount;
uniform float _DissolveWidth;
uniform vec4 _DissolveColor;
#endif

out vec4 fragColor;

// @lighting

void main() {
#ifdef DISSOLVE
  float noise = texture(_DissolveMap, vUv).r;
  // Amount 0 keeps the whole surface, even where the map is 0.
  if (_DissolveAmount > 0.0 && noise < _DissolveAmount) discard;
#endif
  vec2 uv = surfaceUv(vUv, vWorld, vNormal);
  vec4 base = _Color * texture(_MainTex, uv);
  vec3 n = bentNormal(vNormal, vWorld, uv);
  vec3 shown = finish(toLinear(base.rgb) * lightAt(vWorld, n) + uEmission, vWorld);
#ifdef DISSOLVE
  if (_DissolveAmount > 0.0 && noise < _DissolveAmount + _DissolveWidth) shown = _DissolveColor.rgb;
#endif
  fragColor = vec4(shown, base.a);
}
