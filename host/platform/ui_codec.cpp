// The codec of ValueEvent fields (a slider's onValueChanged): listeners as an
// Event's, whose float operations may take the raised value instead of an argument.
#include "host/core/codec.hpp"
#include "host/platform/ui.hpp"

namespace dread {

template <>
struct Codec<ValueEvent> {
  static constexpr const char* label = "list of listeners";
  static void parse(ValueEvent& out, const yaml::Node& n, LoadContext& ctx) {
    parseEvent(out, n, ctx, /*allowDynamicFloat=*/true);
  }
  static nlohmann::json schema() { return listenersSchema(); }
  static nlohmann::json json(const ValueEvent& e) { return eventJson(e); }
  static void remap(ValueEvent& e, const Remap& m) { remapEvent(e, m); }
};

}  // namespace dread

DREAD_CODEC(dread::ValueEvent);
DREAD_DEFINE_CODEC(dread::ValueEvent)
