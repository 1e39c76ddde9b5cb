// Shared by the surface programs (pasted in where a program says "// @lighting").
// Lights: this draw's list (uLightIndex) into the frame's table. Each light: position and kind
// (0 directional, 1 point, 2 spot), shining direction and range, colour × intensity and shadow
// slot + 1 (0 none), spot cone cosines (outer, inner). Colours arrive linear already.
const int kMaxLights = 32;
const int kPerDraw = 8;
const int kShadowSlots = 3;
uniform vec4 uLightPos[kMaxLights];
uniform vec4 uLightDir[kMaxLights];
uniform vec4 uLightColor[kMaxLights];
uniform vec2 uLightCone[kMaxLights];
uniform int uLightIndex[kPerDraw];
uniform int uLightCount;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform bool uToneMapped;
uniform float uExposure;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, end (metres from the eye)
uniform sampler2DShadow uShadowAtlas;  // kShadowSlots square tiles side by side
uniform mat4 uShadowMatrix[kShadowSlots];
uniform float uShadowTexel;  // one texel of a tile, in tile coordinates

// Colours are given as they look; with tone mapping, light adds up in linear terms.
vec3 toLinear(vec3 c) { return uToneMapped ? pow(max(c, vec3(0.0)), vec3(2.2)) : c; }

float shadowAt(int slot, vec3 p, vec3 n) {
  vec4 q = uShadowMatrix[slot] * vec4(p + n * 0.04, 1.0);
  q.xyz = q.xyz / q.w * 0.5 + 0.5;
  if (q.z >= 1.0 || q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0) return 1.0;
  float lit = 0.0;
  // Four bilinear comparisons: a 4 × 4 texel filter, kept inside the slot's tile.
  for (int i = 0; i < 4; ++i) {
    vec2 o = (vec2(i & 1, i >> 1) - 0.5) * 2.0 * uShadowTexel;
    vec2 uv = clamp(q.xy + o, vec2(uShadowTexel), vec2(1.0 - uShadowTexel));
    lit += texture(uShadowAtlas, vec3((uv.x + float(slot)) / float(kShadowSlots), uv.y, q.z - 0.0015));
  }
  return lit * 0.25;
}

// The light reaching a surface at p with normal n, ambient included.
vec3 lightAt(vec3 p, vec3 n) {
  vec3 sum = toLinear(uAmbient);
  for (int k = 0; k < uLightCount; ++k) {
    int i = uLightIndex[k];
    int kind = int(uLightPos[i].w + 0.5);
    vec3 l;
    float att = 1.0;
    if (kind == 0) {
      l = -uLightDir[i].xyz;
    } else {
      vec3 d = uLightPos[i].xyz - p;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float w = clamp(1.0 - (dist * dist) / (uLightDir[i].w * uLightDir[i].w), 0.0, 1.0);
      att = w * w;
      if (kind == 2) att *= smoothstep(uLightCone[i].x, uLightCone[i].y, dot(-l, uLightDir[i].xyz));
    }
    float diffuse = max(dot(n, l), 0.0) * att;
    if (diffuse <= 0.0) continue;
    int slot = int(uLightColor[i].w + 0.5) - 1;
    if (slot >= 0) diffuse *= shadowAt(slot, p, n);
    sum += uLightColor[i].rgb * diffuse;
  }
  return sum;
}

// Fog, exposure and the tone curve: linear up to 0.8, then a soft shoulder to 1, so dark stays dark
// and the display encoding lifts it to readable.
vec3 finish(vec3 c, vec3 p) {
  if (uFog) {
    float f = clamp((distance(p, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    c = mix(c, toLinear(uFogColor), f);
  }
  if (!uToneMapped) return c;
  c *= uExposure;
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, vec3(0.8)) + 0.2 * (1.0 - exp(-over / 0.2));
  return pow(c, vec3(1.0 / 2.2));
}

// The surface normal, bent by a normal map in the picture's coordinates (a frame from derivatives).
vec3 bentNormal(vec3 n, vec3 p, vec2 uv, sampler2D map, bool has) {
  n = normalize(n);
  if (!has) return n;
  vec3 m = texture(map, uv).xyz * 2.0 - 1.0;
  vec3 dp1 = dFdx(p), dp2 = dFdy(p);
  vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
  float s = max(dot(t, t), dot(b, b));
  if (s <= 1e-20) return n;
  float inv = inversesqrt(s);
  return normalize(t * inv * m.x + b * inv * m.y + n * m.z);
}

// Picture coordinates: the mesh's own, or the world position on the face's main plane divided
// by the tiling (metres per repeat), so a long wall repeats its bricks instead of stretching them.
vec2 surfaceUv(vec2 uv, vec3 p, vec3 n, float tiling) {
  if (tiling <= 0.0) return uv;
  vec3 a = abs(n);
  vec2 w = a.x >= a.y && a.x >= a.z ? p.zy : (a.y >= a.z ? p.xz : p.xy);
  return w / tiling;
}
