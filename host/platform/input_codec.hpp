#pragma once
// Key fields of behaviours (an activation key, a save key): written in scene
// files by the key's name ("M", "Escape").
#include "host/core/registry.hpp"
#include "host/platform/input.hpp"

namespace dread {

template <>
struct Codec<KeyCode> {
  static constexpr const char* label = "key name";
  static nlohmann::json schema() { return {{"type", "string"}}; }
  static void parse(KeyCode& out, const yaml::Node& n, LoadContext& ctx) {
    if (n.IsScalar() && parseKey(n.Scalar(), out)) return;
    ctx.error(n, ctx.where() + " expects a key name such as M, L or Escape, got " + describeNode(n));
  }
  static nlohmann::json json(const KeyCode& k) { return keyName(k); }
};

}  // namespace dread
