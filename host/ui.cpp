/*
 * Holds the behaviour of the UI components and registers their fields and operations. The setters
 * compare first and act only on a real change; setText and setInteractable then report to the
 * timeline, while Slider passes its new value to listeners through ValueEvent.
 */
#include "host/ui.hpp"

#include <algorithm>

#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace dread {

void Text::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  Runtime* r = Runtime::currentOrNull();
  // Text set while the object has no scene, or its scene is not live, is stored but not reported.
  if (r && r->timeline.enabled() && gameObject().scene() && gameObject().scene()->live())
    r->timeline.emit("text", gameObject().path(), "\"" + text_ + "\"", text_);
}

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.raise();
}

void Button::setInteractable(bool v) {
  if (v == interactable) return;
  interactable = v;
  Runtime* r = Runtime::currentOrNull();
  if (r && r->timeline.enabled()) r->timeline.emit("button", gameObject().path(), v ? "interactable" : "not interactable", v);
}

void ValueEvent::raise(float value) const {
  Runtime& r = rt();
  for (size_t i = 0; i < listeners.size(); ++i) {
    const Listener& l = listeners[i];
    Behaviour* t = l.target.get();
    if (!t || !l.op) {
      r.warn("Missing reference: the listener " + l.text + " is gone; skipped");
      continue;
    }
    // A copy, so the raised value never overwrites the argument stored with the listener.
    OpArg a = l.arg;
    if (l.dynamic) a.f = value;
    r.invoke(*t, *l.op, a);
  }
}

void Slider::setValue(float v) {
  // Clamping comes before the comparison: at value 1 with maximum 1, a request for 1.4 becomes 1
  // and raises nothing. std::clamp needs minValue to be no greater than maxValue.
  v = std::clamp(v, minValue, maxValue);
  if (v == value) return;
  // Stored before the event is raised, so a listener that sets the same value again returns early
  // instead of looping.
  value = v;
  onValueChanged.raise(v);
}

template <>
struct Codec<ValueEvent> {
  static constexpr const char* label = "list of listeners";
  static void parse(ValueEvent& out, const YAML::Node& n, LoadContext& ctx) {
    out.listeners.clear();
    if (n.IsNull()) return;
    if (!n.IsSequence()) return ctx.error(n, ctx.where() + " expects a list of listeners, got " + describeNode(n));
    for (const auto& item : n) {
      Listener l;
      if (parseListener(l, item, ctx, /*allowDynamicFloat=*/true)) out.listeners.push_back(std::move(l));
    }
  }
  // ValueEvent adds no data to Event, so writing and remapping reuse its codec; only parsing
  // differs, by allowing listeners that take the raised float.
  static nlohmann::json json(const ValueEvent& e) { return Codec<Event>::json(e); }
  static void remap(ValueEvent& e, const Remap& m) { Codec<Event>::remap(e, m); }
};

DREAD_REGISTER(Text) {
  r.field("text", &Text::text_)
      .field("color", &Text::color)
      .field("fontSize", &Text::fontSize)
      .field("font", &Text::font)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold)
      .field("bestFit", &Text::bestFit);
}

DREAD_REGISTER(Image) { r.field("color", &Image::color).field("sprite", &Image::sprite); }

DREAD_REGISTER(Button) {
  r.field("interactable", &Button::interactable).field("onClick", &Button::onClick).op("click", &Button::click);
}

DREAD_REGISTER(Slider) {
  r.field("value", &Slider::value)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("onValueChanged", &Slider::onValueChanged)
      .op("SetValue", &Slider::setValue);
}

}  // namespace dread
