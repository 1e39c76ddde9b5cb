/*
 * Lays out, hit-tests and drives the canvas UI. Rectangles are not cached: a query climbs from an
 * object to its top canvas and places each level on the way back, so a changed anchor or screen
 * size counts at the next query. The ray cast goes the other way, down from the canvases with the
 * same placement, and a tap uses it to find the nearest button. Scroll views move their content
 * through its anchoredPosition and trade values with their scrollbars, with one flag to stop them
 * from answering each other. The end registers the components for scene files and adds a reader
 * for the fonts section of the assets.
 */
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
// Gives the run only when its timeline is on and the object's scene is live, so setters called
// outside a live scene change their value without a report.
RunContext* liveTimeline(const Behaviour& b) {
  RunContext* r = RunContext::currentOrNull();
  if (!r || !r->timeline.enabled()) return nullptr;
  Scene* s = b.gameObject().scene();
  return s && s->live() ? r : nullptr;
}


// Counts `o` itself, so a caller asking about strictly higher canvases passes the parent.
bool hasCanvasAbove(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->get<Canvas>()) return true;
  return false;
}

Rect placeIn(const RectTransform* t, const GameObject& o, const Rect& p) { return placeRect(t, o, p); }

// Recurses up to the topmost canvas, then places one rectangle per level on the way back. A canvas
// inside another is placed like any other object. Returns false, with `out` unwritten, when no
// canvas is at the top.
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
  // Without a run, or with a screen size not yet positive, the canvas takes its reference size as
  // the screen, and scale() then comes out as the scale factor alone.
  const RunContext* r = RunContext::currentOrNull();
  return r && r->screen.size.x > 0.0f && r->screen.size.y > 0.0f ? r->screen.size : screenSize;
}

// Screen pixels per canvas unit. With a reference of 1920x1080 on a 2560x1080 screen the ratios
// are 1.333 and 1: Expand gives 1, Shrink 1.333, and MatchWidthOrHeight at 0.5 gives about 1.155,
// each times the canvas's own factor.
float Canvas::scale() const {
  // A factor of zero or less counts as 1, because callers divide screen points by the result.
  const float own = scaleFactor > 0.0f ? scaleFactor : 1.0f;
  const glm::vec2 screen = pixelSize();
  if (screen == screenSize || screenSize.x <= 0.0f || screenSize.y <= 0.0f) return own;
  const glm::vec2 ratio = screen / screenSize;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return own * std::min(ratio.x, ratio.y);
    case ScreenMatchMode::Shrink: return own * std::max(ratio.x, ratio.y);
    case ScreenMatchMode::MatchWidthOrHeight: {
      const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // Blended in logarithms, so opposite ratios cancel: 2 and 0.5 at an even match give 2 to the
      // power 0, which is 1, where a plain mean would give 1.25.
      return own * std::exp2(std::log2(ratio.x) * (1.0f - m) + std::log2(ratio.y) * m);
    }
    case ScreenMatchMode::ConstantPixelSize: break;
  }
  return own;
}

namespace {
// Turns the insets into anchors: x and y are taken off the lower-left corner, z and w off the
// upper-right. On a 2000x1000 screen, insets of 100 left, 50 below and 100 right give anchors
// (0.05, 0.05) to (0.95, 1). Both sides of the division are pixels, so the canvas scale plays no
// part. Anchors are fractions of the parent, so the fit holds for a parent that spans the canvas.
void fitSafeArea(const Behaviour& b) {
  RectTransform* t = b.gameObject().get<RectTransform>();
  const Canvas* c = b.gameObject().getInParents<Canvas>();
  const RunContext* r = RunContext::currentOrNull();
  if (!t || !c || !r) return;
  const glm::vec2 px = c->pixelSize();
  if (px.x <= 0.0f || px.y <= 0.0f) return;
  const glm::vec4 in = glm::max(r->screen.safeInsets, glm::vec4(0.0f));
  t->anchorMin = glm::clamp(glm::vec2(in.x, in.y) / px, 0.0f, 1.0f);
  // The lower bound is anchorMin, so insets that together exceed the screen give an empty
  // rectangle and not an inverted one: 60 and 60 of 100 pixels give 0.6 to 0.6.
  t->anchorMax = glm::clamp(glm::vec2(1.0f) - glm::vec2(in.z, in.w) / px, t->anchorMin, glm::vec2(1.0f));
  // The anchors alone now define the rectangle; a size or offset from the scene file would push it
  // out of the safe area.
  t->sizeDelta = glm::vec2(0.0f);
  t->anchoredPosition = glm::vec2(0.0f);
}
}  // namespace

void SafeArea::onEnable() { fitSafeArea(*this); }
// Fitted again here so that a resized screen or changed insets are followed while the object runs.
void SafeArea::lateUpdate() { fitSafeArea(*this); }

// ---- rectangles -------------------------------------------------------------------

Rect placeRect(const RectTransform* t, const GameObject& o, const Rect& p) {
  // An object without a RectTransform takes its parent's rectangle whole. Otherwise, in a 200x100
  // parent at the origin, with both anchors and the pivot at (0.5, 0.5), sizeDelta (50, 20) and
  // anchoredPosition (10, 0), the pivot lands at (110, 50) and the lower corner at (85, 40).
  if (!t) return p;
  const glm::vec2 aMin = p.min() + t->anchorMin * p.size();
  const glm::vec2 aMax = p.min() + t->anchorMax * p.size();
  const glm::vec2 scale(o.localScale().x, o.localScale().y);
  // Scale changes the size but not where the pivot lands, so an object grows about its pivot.
  // Children see this scale only through their anchors, since their own sizeDelta is not
  // multiplied by it.
  const glm::vec2 size = (aMax - aMin + t->sizeDelta) * scale;
  const glm::vec2 pivotAt = aMin + (aMax - aMin) * t->pivot + t->anchoredPosition;
  const glm::vec2 lo = pivotAt - t->pivot * size;
  return {lo.x, lo.y, size.x, size.y};
}

// Zero when there is no parent or no canvas above; rect() then comes down to sizeDelta.
glm::vec2 RectTransform::parentSize() const {
  Rect p;
  const GameObject* parent = gameObject().parent();
  return parent && rectOf(*parent, p) ? p.size() : glm::vec2(0.0f);
}

// In the object's own space with the pivot at the origin and without localScale: 100x40 with a
// centred pivot gives (-50, -20, 100, 40). The placed and scaled rectangle comes from canvasRect.
Rect RectTransform::rect() const {
  const glm::vec2 size = (anchorMax - anchorMin) * parentSize() + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

bool RectTransform::canvasRect(Rect& out) const { return rectOf(gameObject(), out); }

// ---- labels and images ------------------------------------------------------------

void Text::setText(std::string t) {
  // The same text again ends here, so a label set every frame reports only real changes.
  if (t == value) return;
  value = std::move(t);
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("text", gameObject().path(), "\"" + value + "\"", value);
}

// As setText, but compares before copying, so an unchanged label builds no string.
void Text::setTextView(std::string_view t) {
  if (t == value) return;
  value.assign(t);
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("text", gameObject().path(), "\"" + value + "\"", value);
}

namespace {
// Shared by validAlignment and the registered field's allowed values. The warning in Text::awake
// spells the names out again, so a new name has to go in both places.
constexpr const char* kAlignments[] = {"UpperLeft",  "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                       "MiddleRight", "LowerLeft",  "LowerCenter", "LowerRight"};
}  // namespace

bool Text::validAlignment(const std::string& a) {
  return std::find(std::begin(kAlignments), std::end(kAlignments), a) != std::end(kAlignments);
}

void Text::awake() {
  if (!validAlignment(alignment))
    RunContext::current().warn("Text on '" + gameObject().path() + "' has an " + unknownName("alignment", alignment, {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}) + " (UpperLeft ... LowerRight)");
}

// Only warns about an unknown type and leaves the field as it is.
void Image::awake() {
  RunContext& r = RunContext::current();
  if (type != "Simple" && type != "Sliced")
    r.warn("Image on '" + gameObject().path() + "' has an " + unknownName("image type", type, {"Simple", "Sliced"}) + " and is drawn Simple");
  // A picture already set wins over the name. The name is looked up only here, so later changes go
  // through setSprite.
  if (picture || sprite.empty()) return;
  picture = r.assets().find<Sprite>(sprite);
  if (!picture) r.warn("Image on '" + gameObject().path() + "' has no picture named '" + sprite + "'" + didYouMean(sprite, r.assets().names<Sprite>()));
}

// Sets the pointer and the name together, so they cannot disagree; null clears both.
void Image::setSprite(const Sprite* s) {
  picture = s;
  sprite = s ? s->name : std::string();
}

// ---- buttons and sliders ------------------------------------------------------------

void Button::click() {
  // A refused click is still reported, so the timeline shows that the tap arrived and why nothing
  // followed.
  if (!interactable || !isActiveAndEnabled()) {
    if (RunContext* r = liveTimeline(*this)) r->timeline.emit("button", gameObject().path(), "click ignored (not interactable)");
    return;
  }
  // Reported before the listeners run, so whatever they report comes after its cause.
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("button", gameObject().path(), "clicked");
  onClick.raise();
}

void Button::setInteractable(bool v) {
  if (v == interactable) return;
  interactable = v;
  // Asks only whether the timeline is on, not whether the scene is live as liveTimeline does.
  RunContext* r = RunContext::currentOrNull();
  if (r && r->timeline.enabled()) r->timeline.emit("button", gameObject().path(), v ? "interactable" : "not interactable", v);
}

// Passes the address of this call's own parameter, so it holds only until raiseWith returns.
void ValueEvent::raise(float value) const { raiseWith(&value); }

// Takes the bounds in either order: minValue 10 and maxValue 0 clamp to 0..10. With whole numbers,
// halves round away from zero, so 2.5 becomes 3.
float Slider::clampValue(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

// Brings the stored value into range without raising onValueChanged, so enabling a slider does not
// call its listeners.
void Slider::onEnable() {
  if (std::isfinite(value)) value = clampValue(value);
}

void Slider::setValue(float v) {
  // A NaN would pass the clamp and never equal the stored value, so every call would raise the
  // event.
  if (!std::isfinite(v)) return;
  v = clampValue(v);
  // Compared after clamping, so pushing on past an end raises nothing more. The value is stored
  // before the event, so a listener that sets the same value again stops here and does not
  // recurse.
  if (v == value) return;
  value = v;
  if (RunContext* r = liveTimeline(*this)) r->timeline.emit("ui", gameObject().path(), "value " + formatFloat(v), v);
  onValueChanged.raise(v);
}

// Setting the value to itself clamps it to the new range, and listeners hear of it only if it
// moves: a value of 2 with a maximum of 10 becomes 5 when the minimum rises to 5.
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
  // The view moves after the bar's own listeners have run. When the view itself is setting this
  // bar, its `updating_` flag makes the call return at once.
  if (ScrollRect* s = scrollRect_.get()) s->scrollbarMoved(*this);
}

// Null when there is neither a viewport nor a RectTransform here; callers check for it.
RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().get<RectTransform>();
}

// The link back to the view is what lets Scrollbar::setValue move the content.
void ScrollRect::onEnable() {
  if (Scrollbar* h = horizontalScrollbar.get()) h->scrollRect_ = this;
  if (Scrollbar* v = verticalScrollbar.get()) v->scrollRect_ = this;
}

// 0 means the content's lower or left edge lies on the view's, 1 that the opposite edges meet. For
// a view from 0 to 100 and content from -50 to 250, 200 units are hidden and the result is 50 /
// 200 = 0.25. Content that fits, or a missing rectangle, gives 0.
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
  // The inverse of normalizedPosition: 0.25 of 200 hidden units puts the content's lower edge 50
  // below the view's.
  const float wantMin = vr.min()[axis] - value * hidden;
  // Moves by the difference and does not assign a position, because placeRect adds
  // anchoredPosition one to one whatever the anchors and pivot are.
  c->anchoredPosition[axis] += wantMin - cr.min()[axis];
  updateScrollbars();
}

// Pulls the content back so that no gap shows at either edge. For a view from 0 to 100, content
// from 20 to 320 moves by -20, and content from -250 to 50 moves by 50.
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
      // Ends a fling at the edge; otherwise it would push against the clamp until it had slowed
      // down.
      velocity[axis] = 0.0f;
    }
  }
}

void ScrollRect::updateScrollbars() {
  // Setting a bar calls back into scrollbarMoved, and moving the content calls this method again.
  // The flag ends both, so a bar being moved is not rewritten halfway through its own change.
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
      // A view of 100 over content of 300 gives 0.333; content smaller than the view would give
      // more than 1 and is held at 1. Without both rectangles the old size stays.
      if (ok && cr.size()[axis] > 0.0f) b->size = std::clamp(vr.size()[axis] / cr.size()[axis], 0.0f, 1.0f);
      b->setValue(normalizedPosition(axis));
    }
  updating_ = false;
}

// Ignores changes that updateScrollbars makes itself. While a bar moves the content here, the bars
// are not refreshed; the next lateUpdate does that.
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
  // Unscaled time keeps a fling independent of the game's time scale.
  const float dt = r.time.unscaledDeltaTime;
  // The wheel moves the content while the pointer is over the view.
  const float wheel = r.input().getAxis("Mouse ScrollWheel");
  if (wheel != 0.0f && scrollSensitivity != 0.0f) {
    Rect vr;
    RectTransform* v = viewRect();
    Canvas* canvas = gameObject().getInParents<Canvas>();
    const float scale = canvas ? canvas->scale() : 1.0f;
    // The pointer is in screen pixels and the view in canvas units: pixel 600 at scale 2 is unit
    // 300.
    if (v && v->canvasRect(vr) && vr.contains(r.input().mousePosition() / scale)) {
      // A positive wheel step lowers the content and brings its upper part into view. A view that
      // scrolls both ways uses the wheel for the vertical only.
      if (vertical) c->anchoredPosition.y -= wheel * scrollSensitivity;
      else if (horizontal) c->anchoredPosition.x += wheel * scrollSensitivity;
    }
  }
  if (velocity != glm::vec2(0.0f)) {
    if (!horizontal) velocity.x = 0.0f;
    if (!vertical) velocity.y = 0.0f;
    c->anchoredPosition += velocity * dt;
    // The power makes the decay independent of the frame rate: at a rate of 0.25, two half-second
    // steps keep 0.5 each, the same as one step of a second.
    velocity *= std::pow(decelerationRate, dt);
    // The decay alone would only approach zero, so speeds under one canvas unit a second count as
    // stopped.
    if (glm::length(velocity) < 1.0f) velocity = glm::vec2(0.0f);
  }
  // Clamped after both the wheel and the fling and before the bars, so they show where the content
  // really came to rest.
  clampContent();
  updateScrollbars();
}

// ---- the UI ray cast --------------------------------------------------------------

namespace {
// One hit in a ray cast. The bare pointer serves only within that cast; RaycastAll hands out a Ref
// instead.
struct Drawn {
  GameObject* object;
  int32_t order;
  int32_t depth;
  size_t canvasIndex;  // hierarchy order of the top canvas, for equal sorting orders
};

// Goes through a canvas parent first and then the children in order, so a larger depth means drawn
// later and lying on top. `depth` is one counter for the whole canvas, while rectangle and clip
// are passed down by value of each level.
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
  // The canvas root keeps the rectangle it was given, its own RectTransform unused, just as rectOf
  // does.
  const Rect r = isCanvasRoot || !t ? parentRect : placeIn(t, o, parentRect);
  // Counted for every active object reached, hit or not; only the order of the numbers matters.
  const int32_t myDepth = depth++;
  if (target && r.contains(p) && (!clipped || clip.contains(p))) hits.push_back({&o, order, myDepth, canvasIndex});
  Rect childClip = clip;
  bool childClipped = clipped;
  if (masks) {
    if (clipped) {
      const glm::vec2 lo = glm::max(clip.min(), r.min()), hi = glm::min(clip.max(), r.max());
      // Nested masks clip to their overlap. Where they do not meet, as with 0..100 and 150..200,
      // the width becomes 0 and not -50.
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

// Collects the outermost enabled canvases in hierarchy order, which later settles equal sorting
// orders. A disabled canvas is not collected, but the search goes on below it.
void findCanvases(GameObject& o, std::vector<std::pair<GameObject*, Canvas*>>& out) {
  if (!o.activeInHierarchy()) return;
  if (Canvas* c = o.get<Canvas>(); c && c->enabled()) {
    out.emplace_back(&o, c);
    return;  // canvases inside are part of this one
  }
  for (auto& ch : o.children()) findCanvases(*ch, out);
}
}  // namespace

// Appends hits to `results`, topmost first, without clearing what is there; with no run or scene
// it adds nothing.
void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) {
  RunContext* r = RunContext::currentOrNull();
  Scene* s = r ? r->scene() : nullptr;
  if (!s) return;
  // Reused from call to call: a pointer query every frame allocates nothing.
  static std::vector<std::pair<GameObject*, Canvas*>> canvases;
  // These lists are shared by all calls, so two ray casts must not run at the same time on
  // different threads.
  canvases.clear();
  for (auto& root : s->roots()) findCanvases(*root, canvases);
  static std::vector<Drawn> hits;
  hits.clear();
  for (size_t i = 0; i < canvases.size(); ++i) {
    auto [o, c] = canvases[i];
    int32_t depth = 0;
    // Each canvas has its own scale, so the point is converted to units once per canvas.
    walk(*o, c->rect(), Rect{}, false, screenPoint / c->scale(), c->sortingOrder, i, depth, hits, true);
  }
  // Sorting order decides first, then the later canvas, and depth only within one canvas, since
  // each canvas counts its depth from 0.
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

// Returns the topmost object hit even when no button took the tap, so null means that the point
// hit nothing.
GameObject* TapUI(glm::vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  RaycastAll(screenPoint, hits);
  RunContext& r = RunContext::current();
  GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.get();
  if (r.timeline.enabled()) r.timeline.emit("ui", top ? top->path() : "", "tap at " + formatVec(screenPoint) + (top ? "" : " hits nothing"));
  if (!top) return nullptr;
  // The tap goes to the nearest button at or above what it touched.
  for (GameObject* o = top; o; o = o->parent())
    if (Button* b = o->get<Button>()) {
      // The nearest button ends the search even if it refuses the click, so a disabled button does
      // not pass the tap to one further up.
      b->click();
      break;
    }
  return top;
}

// ---- scene files and scenarios ------------------------------------------------------

DREAD_REGISTER(Canvas) {
  r.field(DREAD_NAMED(Canvas, screenSize).help("the reference screen size [width, height] in pixels")).field(DREAD_NAMED(Canvas, scaleFactor).help("screen pixels per canvas pixel")).field(DREAD_NAMED(Canvas, sortingOrder).help("drawing order among canvases: higher is on top"));
  r.fields(DREAD_NAMED(Self, screenMatchMode).help("how a screen of another size than screenSize scales the canvas: Expand fits the whole layout, Shrink fills the screen, MatchWidthOrHeight blends, ConstantPixelSize keeps scaleFactor"),
           DREAD_NAMED(Self, matchWidthOrHeight).help("with MatchWidthOrHeight, 0..1: 0 scales by the width, 1 by the height, between them a geometric blend"));
}
DREAD_DESCRIBE(Canvas, "The root of a user interface, drawn over the view in sorting order; laid out for screenSize and scaled to the run's screen by screenMatchMode.")

DREAD_REGISTER(SafeArea) {}
DREAD_DESCRIBE(SafeArea, "Lays its rectangle over the screen's safe area, clear of a notch and round corners.")

DREAD_REGISTER(RectTransform) {
  r.field(DREAD_NAMED(RectTransform, anchorMin).help("lower-left anchor as a fraction [x, y] of the parent rectangle (0..1)"))
      .field(DREAD_NAMED(RectTransform, anchorMax).help("upper-right anchor as a fraction [x, y] of the parent rectangle (0..1)"))
      .field(DREAD_NAMED(RectTransform, anchoredPosition).help("offset of the pivot from the anchors, in canvas pixels"))
      .field(DREAD_NAMED(RectTransform, sizeDelta).help("size beyond the anchors' span, in canvas pixels (the size when both anchors meet)"))
      .field(DREAD_NAMED(RectTransform, pivot).help("the point [x, y] of the rectangle (0..1) that is placed and turned about"));
}
DREAD_DESCRIBE(RectTransform, "A UI rectangle: anchors, pivot, position and size within its parent.")

DREAD_REGISTER(Text) {
  r.field(DREAD_NAMED(Text, value, "text").help("the label's text; set it through setText so the change is reported"))
      .field(DREAD_NAMED(Text, color).help("text colour [r, g, b] or [r, g, b, a], each 0..1"))
      .field(DREAD_NAMED(Text, fontSize).help("size of the letters in canvas pixels"))
      .field(DREAD_NAMED(Text, font).help("the font's name from assets.yaml; empty: the built-in font"))
      .field(DREAD_NAMED(Text, alignment).help("where the text sits in its rectangle").oneOf(kAlignments))
      .field(DREAD_NAMED(Text, bold).help("whether the letters are bold"))
      .field(DREAD_NAMED(Text, bestFit).help("whether the size shrinks or grows to fit the rectangle, between resizeTextMinSize and resizeTextMaxSize"))
      .field(DREAD_NAMED(Text, resizeTextMinSize).help("smallest size best fit may choose, in canvas pixels"))
      .field(DREAD_NAMED(Text, resizeTextMaxSize).help("largest size best fit may choose, in canvas pixels"))
      .field(DREAD_NAMED(Text, outlineColor).help("colour of a ring round each glyph; alpha 0: none"))
      .field(DREAD_NAMED(Text, outlineWidth).help("the ring's width, canvas units"))
      .field(DREAD_NAMED(Text, shadowColor).help("colour of a copy beneath the text; alpha 0: none"))
      .field(DREAD_NAMED(Text, shadowOffset).help("where the shadow lies from the text, canvas units"))
      .field(DREAD_NAMED(Text, raycastTarget).help("whether the label catches pointer clicks and taps"))
      .op(DREAD_NAMED(Text, setText, "SetText"))
      .op(DREAD_NAMED(Text, setEnabled, "SetEnabled"));
}
DREAD_DESCRIBE(Text, "A UI text label: font, size, alignment, colour.")

DREAD_REGISTER(Image) {
  r.field(DREAD_NAMED(Image, color).help("tint [r, g, b] or [r, g, b, a], each 0..1; the alpha is the opacity"))
      .field(DREAD_NAMED(Image, sprite).help("the picture's name from assets.yaml"))
      .field(DREAD_NAMED(Image, picture).help("the picture as an asset (set by sprite at start when empty)"))
      .field(DREAD_NAMED(Image, type).oneOf(Image::kTypes).help("Sliced keeps the picture's border unstretched"))
      .field(DREAD_NAMED(Image, raycastTarget).help("whether the image catches pointer clicks and taps"))
      .op(DREAD_NAMED(Image, setEnabled, "SetEnabled"));
}
DREAD_DESCRIBE(Image, "A UI picture, optionally filled or tinted.")

DREAD_REGISTER(RectMask2D) {}
DREAD_DESCRIBE(RectMask2D, "Clips its UI children to its rectangle.")
DREAD_REGISTER(Mask) {}
DREAD_DESCRIBE(Mask, "Clips its UI children to its own image.")

DREAD_REGISTER(Button) {
  r.field(DREAD_NAMED(Button, interactable).help("whether the button reacts to clicks and taps"))
      .field(DREAD_NAMED(Button, onClick).help("the operations called when the button is clicked: Path/Type.Operation"))
      .field(DREAD_NAMED(Button, normalColor).help("tint of the button's image at rest, [r, g, b, a] each 0 or more (above 1 brightens)").overbright())
      .field(DREAD_NAMED(Button, highlightedColor).help("tint of the button's image under the pointer, [r, g, b, a] each 0 or more (above 1 brightens)").overbright())
      .field(DREAD_NAMED(Button, pressedColor).help("tint of the button's image while held down, [r, g, b, a] each 0 or more (above 1 brightens)").overbright())
      .field(DREAD_NAMED(Button, disabledColor).help("tint of the button's image while not interactable, [r, g, b, a] each 0 or more (above 1 brightens)").overbright())
      .op(DREAD_NAMED(Button, click))
      .op(DREAD_NAMED(Button, setInteractable, "SetInteractable"));
}
DREAD_DESCRIBE(Button, "A UI button: a tap calls its onClick listeners while it is interactable; its image is tinted at rest, under the pointer, held and disabled.")

DREAD_REGISTER(Slider) {
  r.field(DREAD_NAMED(Slider, value).help("the value now, between minValue and maxValue"))
      .field(DREAD_NAMED(Slider, minValue).help("the value at the left end"))
      .field(DREAD_NAMED(Slider, maxValue).help("the value at the right end"))
      .field(DREAD_NAMED(Slider, wholeNumbers).help("whether the value snaps to whole numbers"))
      .field(DREAD_NAMED(Slider, onValueChanged).help("operations called with the value at each change: Path/Type.Operation"))
      .field(DREAD_NAMED(Slider, fillColor).help("the track up to the value"))
      .field(DREAD_NAMED(Slider, handleColor).help("the handle at the value"))
      .op(DREAD_NAMED(Slider, setValue, "SetValue"));
}
DREAD_DESCRIBE(Slider, "A UI slider between minValue and maxValue; each change calls its onValueChanged listeners.")

DREAD_REGISTER(Scrollbar) {
  r.field(DREAD_NAMED(Scrollbar, value).help("the place, 0..1"))
      .field(DREAD_NAMED(Scrollbar, size).help("visible fraction of the content"))
      .field(DREAD_NAMED(Scrollbar, onValueChanged).help("operations called with the value at each change"))
      .op(DREAD_NAMED(Scrollbar, setValue, "SetValue"));
}
DREAD_DESCRIBE(Scrollbar, "A UI scrollbar, 0 to 1, that drives a scroll view.")

DREAD_REGISTER(ScrollRect) {
  r.field(DREAD_NAMED(ScrollRect, content).help("the rectangle moved"))
      .field(DREAD_NAMED(ScrollRect, viewport).help("the visible area; if empty, its own rectangle"))
      .field(DREAD_NAMED(ScrollRect, horizontal).help("whether it scrolls sideways"))
      .field(DREAD_NAMED(ScrollRect, vertical).help("whether it scrolls up and down"))
      .field(DREAD_NAMED(ScrollRect, inertia).help("whether a fling keeps moving"))
      .field(DREAD_NAMED(ScrollRect, decelerationRate).help("fraction of the speed kept per second after a fling (0..1)"))
      .field(DREAD_NAMED(ScrollRect, scrollSensitivity).help("pixels moved per wheel step"))
      .field(DREAD_NAMED(ScrollRect, horizontalScrollbar).help("the scrollbar that shows and drives the sideways place"))
      .field(DREAD_NAMED(ScrollRect, verticalScrollbar).help("the scrollbar that shows and drives the upright place"))
      .state(DREAD_NAMED(ScrollRect, velocity).help("the content's speed after a fling, in canvas units a second"));
}
DREAD_DESCRIBE(ScrollRect, "A scroll view: moves its content within a viewport, with optional scrollbars.")

namespace {
// Accepts a list of names or a map from name to font file. A faulty entry adds a diagnostic and is
// left out, and the remaining entries are still read.
void readFonts(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  // Without a path the font is known by name only and its file stays empty.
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
        // The key has already failed the test that named() makes, so this call only adds the
        // diagnostic.
        named(kv.first);
        continue;
      }
      // A name with no file beside it, or with something other than a text, is added by name
      // alone.
      if (!kv.second.IsScalar() || kv.second.Scalar().empty()) {
        add(kv.first.Scalar());
        continue;
      }
      std::filesystem::path path;
      std::string error;
      // The path, the file's presence and its contents are checked in turn, each only after the
      // one before has passed, so a font gets at most one message.
      if (!contentPath(c.root(), kv.second.Scalar(), path, error)) {
        diags.push_back(diagAt(file, kv.second.Mark(), "font '" + kv.first.Scalar() + "': " + error));
      } else if (std::string unreadable; pathKind(path, unreadable) != PathKind::File) {
        // A reason given by pathKind is shown in preference to the plain message that there is no
        // such file.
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
// Registers the reader while the program's statics are initialised; the variable exists only to
// make that call run.
[[maybe_unused]] const bool kFonts = (registerAssetSection("fonts", readFonts), true);

}  // namespace

}  // namespace dread
