// The lighting of the surface programs (pasted in where a program says "// @lighting").
// A software renderer runs both sides of a branch, so what a draw does not need is left out of
// its program by the defines the renderer puts first: SUN, SUN_SHADOW (the directional light and
// its shadow in slot 0), SPOT1, SPOT2 (the shadowed spot lights of slots 1 and 2), LIGHTS (the
// unshadowed ones), TONE (linear light, exposure, tone curve, display encoding), FOG, NORMAL_MAP, TILED.
// LIGHTS (a count, 0 to 8): this draw's unshadowed point and spot lights, each: position and
// 1 / range², shining direction, colour × intensity (linear), cone cosines (a point light's never
// cut). Fixed counts and constant indices: a loop to a uniform bound costs a software renderer dear.
#ifndef LIGHTS
#define LIGHTS 0
#endif
// SOFT_SHADOWS: spot lights' shadows through four comparisons rather than one.
#ifdef SOFT_SHADOWS
#define SOFT true
#else
#define SOFT false
#endif
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];
uniform vec3 uLightDir[LIGHTS];
uniform vec3 uLightColor[LIGHTS];
uniform vec2 uLightCone[LIGHTS];
#endif
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uExposure;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, 1 / (end - start)
uniform vec3 uSunDir;    // where it shines
uniform vec3 uSunColor;
// The shadowed spot lights, slots 1 and 2: as the table's lights.
uniform vec4 uSpotPos[2];
uniform vec3 uSpotDir[2];
uniform vec3 uSpotColor[2];
uniform vec2 uSpotCone[2];
uniform sampler2DShadow uShadowAtlas;  // three square tiles side by side
in vec4 vShadow[3];  // the position in each slot's map, from the vertex program
uniform float uShadowTexel;  // one texel of a tile, in tile coordinates

// Colours are given as they look; with tone mapping, light adds up in linear terms. The display
// curve is taken as a square: near enough to the usual 2.2 and far cheaper on a software renderer.
vec3 toLinear(vec3 c) {
#ifdef TONE
  return c * c;
#else
  return c;
#endif
}

// The light that reaches p past the shadow map of `slot`: with `soft`, four bilinear comparisons
// (a 4 × 4 texel filter), else one (2 × 2), kept inside the slot's tile.
float shadowAt(int slot, bool soft) {
  vec4 q = vShadow[slot];
  q.xyz = q.xyz / q.w * 0.5 + 0.5;
  float depth = q.z - 0.0015;
  float lit;
  if (soft) {
    lit = 0.0;
    for (int i = 0; i < 4; ++i) {
      vec2 o = (vec2(i & 1, i >> 1) - 0.5) * 2.0 * uShadowTexel;
      vec2 uv = clamp(q.xy + o, vec2(uShadowTexel), vec2(1.0 - uShadowTexel));
      lit += 0.25 * texture(uShadowAtlas, vec3((uv.x + float(slot)) / 3.0, uv.y, depth));
    }
  } else {
    vec2 uv = clamp(q.xy, vec2(uShadowTexel), vec2(1.0 - uShadowTexel));
    lit = texture(uShadowAtlas, vec3((uv.x + float(slot)) / 3.0, uv.y, depth));
  }
  bool outside = q.z >= 1.0 || q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0;
  return outside ? 1.0 : lit;
}

// A point or spot light's share at p: falloff to nothing at its range, the cone's edge, the angle.
float reach(vec3 p, vec3 n, vec4 pos, vec3 dir, vec2 cone) {
  vec3 d = pos.xyz - p;
  float dist2 = dot(d, d);
  vec3 l = d * inversesqrt(max(dist2, 1e-8));
  float w = clamp(1.0 - dist2 * pos.w, 0.0, 1.0);
  return w * w * smoothstep(cone.x, cone.y, dot(-l, dir)) * max(dot(n, l), 0.0);
}

// The light reaching a surface at p with normal n, ambient included.
vec3 lightAt(vec3 p, vec3 n) {
  vec3 sum = uAmbient;
#ifdef SUN
  float sun = max(dot(n, -uSunDir), 0.0);
#ifdef SUN_SHADOW
  sun *= shadowAt(0, false);  // the sun is faint and far: one comparison will do
#endif
  sum += uSunColor * sun;
#endif
#ifdef SPOT1
  sum += uSpotColor[0] * reach(p, n, uSpotPos[0], uSpotDir[0], uSpotCone[0]) * shadowAt(1, SOFT);
#endif
#ifdef SPOT2
  sum += uSpotColor[1] * reach(p, n, uSpotPos[1], uSpotDir[1], uSpotCone[1]) * shadowAt(2, SOFT);
#endif
#if LIGHTS > 0
  for (int i = 0; i < LIGHTS; ++i) sum += uLightColor[i] * reach(p, n, uLightPos[i], uLightDir[i], uLightCone[i]);
#endif
  return sum;
}

// Fog, exposure and the tone curve: linear up to 0.8, then a soft shoulder to 1, so dark stays dark
// and the display encoding lifts it to readable.
vec3 finish(vec3 c, vec3 p) {
#ifdef FOG
  c = mix(c, uFogColor, clamp((distance(p, uEye) - uFogRange.x) * uFogRange.y, 0.0, 1.0));
#endif
#ifdef TONE
  c *= uExposure;
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, vec3(0.8)) + 0.2 * over / (over + 0.2);
  c = sqrt(c);
#endif
  return c;
}

// Picture coordinates: the mesh's own, or (TILED) the world position on the face's main plane
// divided by the tiling (metres per repeat), so a long wall repeats its bricks instead of stretching.
uniform float uTiling;
vec2 surfaceUv(vec2 uv, vec3 p, vec3 n) {
#ifdef TILED
  vec3 a = abs(n);
  vec2 w = a.x >= a.y && a.x >= a.z ? p.zy : (a.y >= a.z ? p.xz : p.xy);
  return w / uTiling;
#else
  return uv;
#endif
}

// The surface normal, bent by the normal map. Tiled pictures lie on the face's main world plane, so
// their frame is that plane's axes; a mesh's own coordinates take a frame from derivatives.
uniform sampler2D uNormalMap;
vec3 bentNormal(vec3 n, vec3 p, vec2 uv) {
  n = normalize(n);
#ifdef NORMAL_MAP
  vec3 m = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
#ifdef TILED
  vec3 a = abs(n);
  bool xFace = a.x >= a.y && a.x >= a.z, yFace = !xFace && a.y >= a.z;
  vec3 t = xFace ? vec3(0, 0, 1) : vec3(1, 0, 0);
  vec3 b = yFace ? vec3(0, 0, 1) : vec3(0, 1, 0);
  t = normalize(t - n * dot(n, t));
  b = normalize(b - n * dot(n, b));
#else
  vec3 dp1 = dFdx(p), dp2 = dFdy(p);
  vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
  float inv = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
  t *= inv, b *= inv;
#endif
  n = normalize(t * m.x + b * m.y + n * m.z);
#endif
  return n;
}
