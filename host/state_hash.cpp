/*
 * Feeds the scene tree and then the stored preferences through one running 64-bit hash, and wraps
 * the result as a timeline record. The order of the calls is part of the result: adding, dropping
 * or moving a field changes every later hash. object walks depth first, each object before its
 * children.
 */
#include "host/state_hash.hpp"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <variant>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

struct Fnv {
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 0x100000001b3ull;
    }
  }
  // The length goes in first, so that "ab" then "c" does not hash like "a" then "bc".
  void text(std::string_view s) {
    const uint64_t n = s.size();
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
  }
  template <class T>
  void value(T v) {
    bytes(&v, sizeof v);
  }
  void vec(glm::vec3 v) {
    value(v.x), value(v.y), value(v.z);
  }
};

void object(Fnv& f, const GameObject& o) {
  f.text(o.name());
  // Bit 0 is the object's own flag, bit 1 the one in the hierarchy: an active object under an
  // inactive parent gives 1, a fully active one 3.
  f.value<uint8_t>(static_cast<uint8_t>(o.activeSelf() | (o.activeInHierarchy() << 1)));
  f.vec(o.localPosition());
  const glm::quat q = o.localRotation();
  f.value(q.w), f.value(q.x), f.value(q.y), f.value(q.z);
  f.vec(o.localScale());
  for (const auto& c : o.components()) {
    f.text(c->typeName());
    f.value<uint8_t>(c->enabled());
    if (const auto* rb = dynamic_cast<const Rigidbody*>(c.get())) {
      f.vec(rb->velocity());
      f.vec(rb->angularVelocity());
      f.value<uint8_t>(rb->sleeping());
    }
  }
  // The count fixes the shape of the tree: without it A holding B and C would feed the same bytes
  // as A holding B, which holds C.
  const uint64_t children = o.children().size();
  f.value(children);
  for (const auto& ch : o.children()) object(f, *ch);
}

}  // namespace

uint64_t stateHash(Runtime& rt) {
  Fnv f;
  if (const Scene* s = rt.scene()) {
    f.text(s->name());
    for (const auto& o : s->roots()) object(f, *o);
    for (const auto& o : s->templates()) object(f, *o);
  }
  for (const auto& [key, v] : rt.store.values()) {
    f.text(key);
    // The type index keeps an int 0 apart from a float 0.0, whose four bytes are the same.
    f.value<uint8_t>(static_cast<uint8_t>(v.index()));
    if (const auto* i = std::get_if<int32_t>(&v)) f.value(*i);
    if (const auto* x = std::get_if<float>(&v)) f.value(*x);
    if (const auto* str = std::get_if<std::string>(&v)) f.text(*str);
  }
  return f.h;
}

TimelineEvent stateHashRecord(Runtime& rt) {
  // Sixteen digits and the closing null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(stateHash(rt)));
  TimelineEvent e;
  e.time = rt.time.unscaledTime;
  e.frame = rt.time.frame;
  e.kind = "hash";
  e.subject = rt.scene() ? rt.scene()->name() : "";
  e.data = {{"state", hex}};
  return e;
}

}  // namespace dread
