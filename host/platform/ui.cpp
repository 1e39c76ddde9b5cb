#include "host/platform/ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/files/content.hpp"
#include "host/files/font_file.hpp"
#include "host/files/paths.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/input.hpp"

DREAD_CODEC(dread::ValueEvent);

namespace dread {

namespace {
RunContext* liveTimeline(const Behaviour& b) {
  RunContext* r = RunContext::currentOrNull();
  if (!r || !r->timeline.enabled()) return nullptr;
  Scene* s = b.gameObject().scene();
  return s && s->live() ? r : nullptr;
}

std::string point(glm::vec2 p) { return "[" + formatFloat(p.x) + ", " + formatFloat(p.y) + "]"; }

bool hasCanvasAbove(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->get<Canvas>()) return true;
  return false;
}

Rect placeIn(const RectTransform* t, const GameObject& o, const Rect& p) { return placeRect(t, o, p); }

bool rectOf(const GameObject& o, Rect& out) {
  if (const Canvas* c = o.get<Canvas>(); c && !hasCanvasAbove(o.parent())) {
    out = c->rect();
    return true;
  }
  Rect p;
  if (!o.parent() || !rectOf(*o.parent(), p)) return false;
  out = placeIn(o.get<RectTransform>(), o, p);
  return true;
}
}  // namespace

// ---- canvases and the screen --------------------------------------------------------

glm::vec2 Canvas::pixelSize() const {
  const RunContext* r = RunContext::currentOrNull();
  return r && r->screen.size.x > 0.0f && r->screen.size.y > 0.0f ? r->screen.size : screenSize;
}

float Canvas::scale() const {
  const float own = scaleFactor > 0.0f ? scaleFactor : 1.0f;
  const glm::vec2 screen = pixelSize();
  if (screen == screenSize || screenSize.x <= 0.0f || screenSize.y <= 0.0f) return own;
  const glm::vec2 ratio = screen / screenSize;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return own * std::min(ratio.x, ratio.y);
    case ScreenMatchMode::Shrink: return own * std::max(ratio.x, ratio.y);
    case ScreenMatchMode::MatchWidthOrHeight: {
      const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      return own * std::exp2(std::log2(ratio.x) * (1.0f - m) + std::log2(ratio.y) * m);
    }
    case ScreenMatchMode::ConstantPixelSize: break;
  }
  return own;
}

namespace {
void fitSafeArea(const Behaviour& b) {
  RectTransform* t = b.gameObject().get<RectTransform>();
  const Canvas* c = b.gameObject().getInParents<Canvas>();
  const RunContext* r = RunContext::currentOrNull();
  if (!t || !c || !r) return;
  const glm::vec2 px = c->pixelSize();
  if (px.x <= 0.0f || px.y <= 0.0f) return;
  const glm::vec4 in = glm::max(r->screen.safeInsets, glm::vec4(0.0f));
  t->anchorMin = glm::clamp(glm::vec2(in.x, in.y) / px, 0.0f, 1.0f);
  t->anchorMax = glm::clamp(glm::vec2(1.0f) - glm::vec2(in.z, in.w) / px, t->anchorMin, glm::vec2(1.0f));
  t->sizeDelta = glm::vec2(0.0f);
  t->anchoredPosition = glm::vec2(0.0f);
}
}  // namespace

void SafeArea::onEnable() { fitSafeArea(*this); }
void SafeArea::lateUpdate() { fitSafeArea(*this); }

// ---- rectangles -------------------------------------------------------------------

Rect placeRect(const RectTransform* t, const GameObject& o, const Rect& p) {
  if (!t) return p;
  const glm::vec2 aMin = p.min() + t->anchorMin * p.size();
  const glm::vec2 aMax = p.min() + t->anchorMax * p.size();
  const glm::vec2 scale(o.localScale().x, o.localScale().y);
  const glm::vec2 size = (aMax - aMin + t->sizeDelta) * scale;
  const glm::vec2 pivotAt = aMin + (aMax - aMin) * t->pivot + t->anchoredPosition;
  const glm::vec2 lo = pivotAt - t->pivot * size;
  return {lo.x, lo.y, size.x, size.y};
}

glm::vec2 RectTransform::parentSize() const {
  Rect p;
  const GameObject* parent = gameObject().parent();
  return parent && rectOf(*parent, p) ? p.size() : glm::vec2(0.0f);
}

Rect RectTransform::rect() const {
  const glm::vec2 size = (anchorMax - anchorMin) * parentSize() + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

bool RectTransform::canvasRect(Rect& out) const { return rectOf(gameObject(), out); }

// ---- labels and images ------------------------------------------------------------

void Text::setText(std::string t) {
  if (t == value) return;
  value = std::move(t);
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("text", gameObject().path(), "\"" + value + "\"", value);
}

void Text::setTextView(std::string_view t) {
  if (t == value) return;
  value.assign(t);
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("text", gameObject().path(), "\"" + value + "\"", value);
}

bool Text::validAlignment(const std::string& a) {
  static const std::array<const char*, 9> names = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  return std::find(names.begin(), names.end(), a) != names.end();
}

void Text::awake() {
  if (!validAlignment(alignment))
    RunContext::current().warn("Text on '" + gameObject().path() + "' has an " + unknownName("alignment", alignment, {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}) + " (UpperLeft ... LowerRight)");
}

void Image::awake() {
  if (picture || sprite.empty()) return;
  RunContext& r = RunContext::current();
  picture = r.assets().find<Sprite>(sprite);
  if (!picture) r.warn("Image on '" + gameObject().path() + "' has no picture named '" + sprite + "'" + didYouMean(sprite, r.assets().names<Sprite>()));
}

void Image::setSprite(const Sprite* s) {
  picture = s;
  sprite = s ? s->name : std::string();
}

// ---- buttons and sliders ------------------------------------------------------------

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) {
    if (RunContext* r = liveTimeline(*this)) r->timeline.emit("button", gameObject().path(), "click ignored (not interactable)");
    return;
  }
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("button", gameObject().path(), "clicked");
  onClick.raise();
}

void Button::setInteractable(bool v) {
  if (v == interactable) return;
  interactable = v;
  RunContext* r = RunContext::currentOrNull();
  if (r && r->timeline.enabled()) r->timeline.emit("button", gameObject().path(), v ? "interactable" : "not interactable", v);
}

void ValueEvent::raise(float value) const { raiseWith(&value); }

float Slider::clampValue(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::onEnable() {
  if (std::isfinite(value)) value = clampValue(value);
}

void Slider::setValue(float v) {
  if (!std::isfinite(v)) return;
  v = clampValue(v);
  if (v == value) return;
  value = v;
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("ui", gameObject().path(), "value " + formatFloat(v), v);
  onValueChanged.raise(v);
}

void Slider::setMinValue(float v) {
  minValue = v;
  setValue(value);
}
void Slider::setMaxValue(float v) {
  maxValue = v;
  setValue(value);
}

// ---- scroll views -----------------------------------------------------------------

void Scrollbar::setValue(float v) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == value) return;
  value = v;
  onValueChanged.raise(v);
  if (ScrollRect* s = scrollRect_.get()) s->scrollbarMoved(*this);
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().get<RectTransform>();
}

void ScrollRect::onEnable() {
  if (Scrollbar* h = horizontalScrollbar.get()) h->scrollRect_ = this;
  if (Scrollbar* v = verticalScrollbar.get()) v->scrollRect_ = this;
}

float ScrollRect::normalizedPosition(int axis) const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  Rect cr, vr;
  if (!c || !v || !c->canvasRect(cr) || !v->canvasRect(vr)) return 0.0f;
  const float hidden = cr.size()[axis] - vr.size()[axis];
  if (hidden <= 0.0f) return 0.0f;
  return std::clamp((vr.min()[axis] - cr.min()[axis]) / hidden, 0.0f, 1.0f);
}

void ScrollRect::setNormalizedPosition(int axis, float value) {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  Rect cr, vr;
  if (!c || !v || !c->canvasRect(cr) || !v->canvasRect(vr) || !std::isfinite(value)) return;
  const float hidden = cr.size()[axis] - vr.size()[axis];
  if (hidden <= 0.0f) return;
  value = std::clamp(value, 0.0f, 1.0f);
  const float wantMin = vr.min()[axis] - value * hidden;
  c->anchoredPosition[axis] += wantMin - cr.min()[axis];
  updateScrollbars();
}

void ScrollRect::clampContent() {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  Rect cr, vr;
  if (!c || !v || !c->canvasRect(cr) || !v->canvasRect(vr)) return;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = cr.size()[axis] - vr.size()[axis];
    float shift = 0.0f;
    if (hidden <= 0.0f) shift = vr.min()[axis] - cr.min()[axis];  // smaller than the view: rests at its start
    else if (cr.min()[axis] > vr.min()[axis]) shift = vr.min()[axis] - cr.min()[axis];
    else if (cr.max()[axis] < vr.max()[axis]) shift = vr.max()[axis] - cr.max()[axis];
    if (shift != 0.0f) {
      c->anchoredPosition[axis] += shift;
      velocity[axis] = 0.0f;
    }
  }
}

void ScrollRect::updateScrollbars() {
  if (updating_) return;
  updating_ = true;
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  Rect cr, vr;
  const bool ok = c && v && c->canvasRect(cr) && v->canvasRect(vr);
  Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
  for (int axis = 0; axis < 2; ++axis)
    if (Scrollbar* b = bars[axis]) {
      b->scrollRect_ = this;  // also for scrollbars given after the view was enabled
      if (ok && cr.size()[axis] > 0.0f) b->size = std::clamp(vr.size()[axis] / cr.size()[axis], 0.0f, 1.0f);
      b->setValue(normalizedPosition(axis));
    }
  updating_ = false;
}

void ScrollRect::scrollbarMoved(const Scrollbar& s) {
  if (updating_) return;
  updating_ = true;
  if (&s == horizontalScrollbar.get()) setNormalizedPosition(0, s.value);
  if (&s == verticalScrollbar.get()) setNormalizedPosition(1, s.value);
  updating_ = false;
}

void ScrollRect::lateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  RunContext& r = RunContext::current();
  const float dt = r.time.unscaledDeltaTime;
  // The wheel moves the content while the pointer is over the view.
  const float wheel = r.input().getAxis("Mouse ScrollWheel");
  if (wheel != 0.0f && scrollSensitivity != 0.0f) {
    Rect vr;
    RectTransform* v = viewRect();
    Canvas* canvas = gameObject().getInParents<Canvas>();
    const float scale = canvas ? canvas->scale() : 1.0f;
    if (v && v->canvasRect(vr) && vr.contains(r.input().mousePosition() / scale)) {
      if (vertical) c->anchoredPosition.y -= wheel * scrollSensitivity;
      else if (horizontal) c->anchoredPosition.x += wheel * scrollSensitivity;
    }
  }
  if (velocity != glm::vec2(0.0f)) {
    if (!horizontal) velocity.x = 0.0f;
    if (!vertical) velocity.y = 0.0f;
    c->anchoredPosition += velocity * dt;
    velocity *= std::pow(decelerationRate, dt);
    if (glm::length(velocity) < 1.0f) velocity = glm::vec2(0.0f);
  }
  clampContent();
  updateScrollbars();
}

// ---- the UI ray cast --------------------------------------------------------------

namespace {
struct Drawn {
  GameObject* object;
  int32_t order;
  int32_t depth;
  size_t canvasIndex;  // hierarchy order of the top canvas, for equal sorting orders
};

void walk(GameObject& o, const Rect& parentRect, const Rect& clip, bool clipped, glm::vec2 p, int32_t order,
          size_t canvasIndex, int32_t& depth, std::vector<Drawn>& hits, bool isCanvasRoot) {
  if (!o.activeInHierarchy()) return;
  // One look at the components: the rectangle, whether something can be hit, a mask.
  const RectTransform* t = nullptr;
  bool target = false;
  bool masks = false;
  for (auto& c : o.components()) {
    Behaviour* b = c.get();
    if (!t)
      if (auto* rt = dynamic_cast<const RectTransform*>(b)) {
        t = rt;
        continue;
      }
    if (auto* g = dynamic_cast<const Graphic*>(b)) {
      target = target || (g->raycastTarget && g->enabled());
      continue;
    }
    if (auto* m = dynamic_cast<const RectMask2D*>(b)) masks = masks || m->enabled();
  }
  const Rect r = isCanvasRoot || !t ? parentRect : placeIn(t, o, parentRect);
  const int32_t myDepth = depth++;
  if (target && r.contains(p) && (!clipped || clip.contains(p))) hits.push_back({&o, order, myDepth, canvasIndex});
  Rect childClip = clip;
  bool childClipped = clipped;
  if (masks) {
    if (clipped) {
      const glm::vec2 lo = glm::max(clip.min(), r.min()), hi = glm::min(clip.max(), r.max());
      childClip = {lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
    } else {
      childClip = r;
    }
    childClipped = true;
    if (!childClip.contains(p)) return;  // nothing below can be hit
  }
  for (size_t i = 0; i < o.children().size(); ++i)
    walk(*o.children()[i], r, childClip, childClipped, p, order, canvasIndex, depth, hits, false);
}

void findCanvases(GameObject& o, std::vector<std::pair<GameObject*, Canvas*>>& out) {
  if (!o.activeInHierarchy()) return;
  if (Canvas* c = o.get<Canvas>(); c && c->enabled()) {
    out.emplace_back(&o, c);
    return;  // canvases inside are part of this one
  }
  for (auto& ch : o.children()) findCanvases(*ch, out);
}
}  // namespace

void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) {
  RunContext* r = RunContext::currentOrNull();
  Scene* s = r ? r->scene() : nullptr;
  if (!s) return;
  // Reused from call to call: a pointer query every frame allocates nothing.
  static std::vector<std::pair<GameObject*, Canvas*>> canvases;
  canvases.clear();
  for (auto& root : s->roots()) findCanvases(*root, canvases);
  static std::vector<Drawn> hits;
  hits.clear();
  for (size_t i = 0; i < canvases.size(); ++i) {
    auto [o, c] = canvases[i];
    int32_t depth = 0;
    walk(*o, c->rect(), Rect{}, false, screenPoint / c->scale(), c->sortingOrder, i, depth, hits, true);
  }
  const auto above = [](const Drawn& a, const Drawn& b) {
    if (a.order != b.order) return a.order > b.order;
    if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
    return a.depth > b.depth;
  };
  // A stable insertion sort: a pointer hits a handful of elements, and std::stable_sort would
  // allocate its buffer on every call.
  for (auto it = hits.begin(); it != hits.end(); ++it) std::rotate(std::upper_bound(hits.begin(), it, *it, above), it, it + 1);
  for (auto& h : hits) results.push_back({Ref<GameObject>(h.object), h.order, h.depth, screenPoint});
}

std::vector<RaycastResult> RaycastUI(glm::vec2 screenPoint) {
  std::vector<RaycastResult> out;
  RaycastAll(screenPoint, out);
  return out;
}

GameObject* TapUI(glm::vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  RaycastAll(screenPoint, hits);
  RunContext& r = RunContext::current();
  GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.get();
  if (r.timeline.enabled()) r.timeline.emit("ui", top ? top->path() : "", "tap at " + point(screenPoint) + (top ? "" : " hits nothing"));
  if (!top) return nullptr;
  // The tap goes to the nearest button at or above what it touched.
  for (GameObject* o = top; o; o = o->parent())
    if (Button* b = o->get<Button>()) {
      b->click();
      break;
    }
  return top;
}

// ---- scene files and scenarios ------------------------------------------------------

DREAD_REGISTER(Canvas) {
  r.field(DREAD_NAMED(Canvas, screenSize)).field(DREAD_NAMED(Canvas, scaleFactor)).field(DREAD_NAMED(Canvas, sortingOrder));
  r.fields(DREAD_NAMED(Self, screenMatchMode), DREAD_NAMED(Self, matchWidthOrHeight));
}
DREAD_DESCRIBE(Canvas, "The root of a user interface, drawn over the view in sorting order; laid out for screenSize and scaled to the run's screen by screenMatchMode.")

DREAD_REGISTER(SafeArea) {}
DREAD_DESCRIBE(SafeArea, "Lays its rectangle over the screen's safe area, clear of a notch and round corners.")

DREAD_REGISTER(RectTransform) {
  r.field(DREAD_NAMED(RectTransform, anchorMin))
      .field(DREAD_NAMED(RectTransform, anchorMax))
      .field(DREAD_NAMED(RectTransform, anchoredPosition))
      .field(DREAD_NAMED(RectTransform, sizeDelta))
      .field(DREAD_NAMED(RectTransform, pivot));
}
DREAD_DESCRIBE(RectTransform, "A UI rectangle: anchors, pivot, position and size within its parent.")

DREAD_REGISTER(Text) {
  r.field(DREAD_NAMED(Text, value, "text"))
      .field(DREAD_NAMED(Text, color))
      .field(DREAD_NAMED(Text, fontSize))
      .field(DREAD_NAMED(Text, font))
      .field(DREAD_NAMED(Text, alignment))
      .field(DREAD_NAMED(Text, bold))
      .field(DREAD_NAMED(Text, bestFit))
      .field(DREAD_NAMED(Text, resizeTextMinSize))
      .field(DREAD_NAMED(Text, resizeTextMaxSize))
      .field(DREAD_NAMED(Text, raycastTarget))
      .op(DREAD_NAMED(Text, setText, "SetText"))
      .op(DREAD_NAMED(Text, setEnabled, "SetEnabled"));
}
DREAD_DESCRIBE(Text, "A UI text label: font, size, alignment, colour.")

DREAD_REGISTER(Image) {
  r.field(DREAD_NAMED(Image, color))
      .field(DREAD_NAMED(Image, sprite))
      .field(DREAD_NAMED(Image, picture))
      .field(DREAD_NAMED(Image, raycastTarget))
      .op(DREAD_NAMED(Image, setEnabled, "SetEnabled"));
}
DREAD_DESCRIBE(Image, "A UI picture, optionally filled or tinted.")

DREAD_REGISTER(RectMask2D) {}
DREAD_DESCRIBE(RectMask2D, "Clips its UI children to its rectangle.")
DREAD_REGISTER(Mask) {}
DREAD_DESCRIBE(Mask, "Clips its UI children to its own image.")

DREAD_REGISTER(Button) {
  r.field(DREAD_NAMED(Button, interactable))
      .field(DREAD_NAMED(Button, onClick))
      .field(DREAD_NAMED(Button, normalColor))
      .field(DREAD_NAMED(Button, highlightedColor))
      .field(DREAD_NAMED(Button, pressedColor))
      .field(DREAD_NAMED(Button, disabledColor))
      .op(DREAD_NAMED(Button, click))
      .op(DREAD_NAMED(Button, setInteractable, "SetInteractable"));
}
DREAD_DESCRIBE(Button, "A UI button: a tap calls its onClick listeners while it is interactable; its image is tinted at rest, under the pointer, held and disabled.")

DREAD_REGISTER(Slider) {
  r.field(DREAD_NAMED(Slider, value))
      .field(DREAD_NAMED(Slider, minValue))
      .field(DREAD_NAMED(Slider, maxValue))
      .field(DREAD_NAMED(Slider, wholeNumbers))
      .field(DREAD_NAMED(Slider, onValueChanged))
      .op(DREAD_NAMED(Slider, setValue, "SetValue"));
}
DREAD_DESCRIBE(Slider, "A UI slider between minValue and maxValue; each change calls its onValueChanged listeners.")

DREAD_REGISTER(Scrollbar) {
  r.field(DREAD_NAMED(Scrollbar, value))
      .field(DREAD_NAMED(Scrollbar, size))
      .field(DREAD_NAMED(Scrollbar, onValueChanged))
      .op(DREAD_NAMED(Scrollbar, setValue, "SetValue"));
}
DREAD_DESCRIBE(Scrollbar, "A UI scrollbar, 0 to 1, that drives a scroll view.")

DREAD_REGISTER(ScrollRect) {
  r.field(DREAD_NAMED(ScrollRect, content))
      .field(DREAD_NAMED(ScrollRect, viewport))
      .field(DREAD_NAMED(ScrollRect, horizontal))
      .field(DREAD_NAMED(ScrollRect, vertical))
      .field(DREAD_NAMED(ScrollRect, inertia))
      .field(DREAD_NAMED(ScrollRect, decelerationRate))
      .field(DREAD_NAMED(ScrollRect, scrollSensitivity))
      .field(DREAD_NAMED(ScrollRect, horizontalScrollbar))
      .field(DREAD_NAMED(ScrollRect, verticalScrollbar))
      .state(DREAD_NAMED(ScrollRect, velocity));
}
DREAD_DESCRIBE(ScrollRect, "A scroll view: moves its content within a viewport, with optional scrollbars.")

namespace {
void readFonts(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  auto add = [&c](const std::string& name, std::filesystem::path path = {}) {
    auto f = std::make_unique<Font>();
    f->name = name;
    f->file = std::move(path);
    c.assets().add(std::move(f));
  };
  auto named = [&](const yaml::Node& f) {
    if (f.IsScalar() && !f.Scalar().empty()) add(f.Scalar());
    else diags.push_back(diagAt(file, f.Mark(), "a font is named by a text"));
  };
  if (n.IsSequence()) {
    for (auto f : n) named(f);
  } else if (n.IsMap()) {
    for (auto kv : n) {
      if (!kv.first.IsScalar() || kv.first.Scalar().empty()) {
        named(kv.first);
        continue;
      }
      if (!kv.second.IsScalar() || kv.second.Scalar().empty()) {
        add(kv.first.Scalar());
        continue;
      }
      std::filesystem::path path;
      std::string error;
      if (!contentPath(c.root(), kv.second.Scalar(), path, error)) {
        diags.push_back(diagAt(file, kv.second.Mark(), "font '" + kv.first.Scalar() + "': " + error));
      } else if (std::string unreadable; pathKind(path, unreadable) != PathKind::File) {
        diags.push_back(diagAt(file, kv.second.Mark(), "font '" + kv.first.Scalar() + "': " +
                                                           (unreadable.empty() ? "no font file " + kv.second.Scalar() : unreadable)));
      } else if (auto problem = fontFileProblem(c.root(), path)) {
        diags.push_back(diagAt(file, kv.second.Mark(), "font '" + kv.first.Scalar() + "': " + *problem));
      } else {
        add(kv.first.Scalar(), path);
      }
    }
  } else {
    diags.push_back(diagAt(file, n.Mark(), "fonts expects a list of font names"));
  }
}
[[maybe_unused]] const bool kFonts = (registerAssetSection("fonts", readFonts), true);

}  // namespace

}  // namespace dread
