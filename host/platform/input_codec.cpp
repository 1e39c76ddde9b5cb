#include "host/platform/input_codec.hpp"

#include "host/core/codec.hpp"
#include "host/core/nearest.hpp"

namespace dread {

template <>
struct Codec<KeyCode> {
  static constexpr const char* label = "key name";
  // Some fifty names: an editor says so in a line rather than listing them all.
  static nlohmann::json schema() {
    return {{"type", "string"},
            {"enum", keyNames()},
            {"errorMessage", "not a key name such as M, L or Escape (`dread check` names the nearest)"}};
  }
  static void parse(KeyCode& out, const yaml::Node& n, LoadContext& ctx) {
    if (n.IsScalar() && parseKey(n.Scalar(), out)) return;
    ctx.error(n, ctx.where() + " expects a key name such as M, L or Escape, got " + describeNode(n) +
                     (n.IsScalar() ? didYouMean(n.Scalar(), keyNames()) : std::string()));
  }
  static nlohmann::json json(const KeyCode& k) { return keyName(k); }
};

}  // namespace dread

DREAD_DEFINE_CODEC(dread::KeyCode)
