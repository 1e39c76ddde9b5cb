/*
 * Turns finger events into the axes, buttons and keys that the game reads from Input. TouchDown
 * finds what lies under the finger and records it in a capture; TouchMove and TouchUp look that
 * capture up by run and finger, so a control keeps its finger even after the finger slides off it.
 * Controls receive points in canvas units and answer by driving Input, and each has to undo what
 * it drives when it is disabled while held. Plain UI buttons are captured too, but act only on the
 * lift.
 */
#include "host/platform/touch.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/core/names.hpp"
#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"
#include "host/platform/input_codec.hpp"

namespace dread {

namespace {

// Null when there is no run or its timeline is off, so one test covers both.
RunContext* liveTimeline() {
  RunContext* r = RunContext::currentOrNull();
  return r && r->timeline.enabled() ? r : nullptr;
}

// On a canvas of scale 2 the screen point (200, 100) becomes (100, 50). Without a canvas the point
// passes unchanged.
glm::vec2 canvasPoint(const Behaviour& b, glm::vec2 screenPoint) {
  const Canvas* c = b.gameObject().getInParents<Canvas>();
  return screenPoint / (c ? c->scale() : 1.0f);
}

// The control or button at or above a hit.
template <class T>
T* atOrAbove(GameObject* o) {
  // A disabled component does not end the search; the climb goes on to the parents. A null start
  // gives null, so callers can pass the result of fingerHit unchecked.
  for (; o; o = o->parent())
    if (T* t = o->get<T>(); t && t->isActiveAndEnabled()) return t;
  return nullptr;
}

// What a finger lands on: the topmost hit, except that a label with no control
// or button at or above it lets the finger through (a message shown over the
// look area must not stop the player turning); a picture (a cover, a panel) does not.
GameObject* fingerHit(glm::vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  RaycastAll(screenPoint, hits);
  for (auto& h : hits) {
    GameObject* o = h.gameObject.get();
    if (!o) continue;
    // The Image has to be on the hit object itself, whereas a control or button may also sit on
    // one of its ancestors.
    if (o->get<Image>() || atOrAbove<TouchControl>(o) || atOrAbove<Button>(o)) return o;
  }
  return nullptr;
}
}  // namespace

// Which finger holds what, for the run in which it went down. A finger lifts
// once; an entry whose run or object is gone is dropped with it.
struct TouchDispatch {
  // run is only compared, never dereferenced, so an entry may outlast its run. At most one of
  // control and button is set, and neither is for a finger that landed on nothing it can work.
  struct Capture {
    const RunContext* run;
    int32_t finger;
    Ref<TouchControl> control;
    Ref<Button> button;
  };
  static std::vector<Capture>& captures() {
    static std::vector<Capture> c;
    return c;
  }
  // The pointer leads into the vector and is good only until an entry is added or erased.
  static Capture* find(int32_t finger) {
    const RunContext* run = RunContext::currentOrNull();
    for (Capture& c : captures())
      if (c.run == run && c.finger == finger) return &c;
    return nullptr;
  }
  // Also sweeps out the entries of other runs, so that they do not pile up.
  static void drop(int32_t finger) {
    const RunContext* run = RunContext::currentOrNull();
    std::erase_if(captures(), [&](const Capture& c) { return c.run != run || c.finger == finger; });
  }
  // Ends the hold from the control's side: the finger may still be down, but its later moves find
  // no capture and are ignored.
  static void release(TouchControl& c) {
    c.finger_ = -1;
    const RunContext* run = RunContext::currentOrNull();
    std::erase_if(captures(), [&](const Capture& k) { return k.run == run && k.control.get() == &c; });
  }
  static void hold(TouchControl& c, int32_t finger) { c.finger_ = finger; }
};

void TouchControl::onDisable() {
  if (held()) TouchDispatch::release(*this);
}

// ---- the stick ------------------------------------------------------------------

void TouchStick::drive(glm::vec2 v) {
  value = v;
  Input& in = RunContext::current().input();
  in.setControlAxis(horizontalAxis, v.x);
  in.setControlAxis(verticalAxis, v.y);
}

// Fixes the centre for this touch, shows the ring there and then handles the landing point as a
// first move. A fixed stick touched off its middle therefore drives at once, while a floating one
// starts at zero.
void TouchStick::fingerDown(glm::vec2 at) {
  origin = at;
  Rect r;
  if (!floating)
    if (RectTransform* t = gameObject().get<RectTransform>(); t && t->canvasRect(r)) origin = r.center();
  if (RectTransform* b = base.get()) {
    // fingerUp puts the ring back here, so it has to be saved before the ring is moved.
    rest_ = b->anchoredPosition;
    Rect at0;
    // Shifts by the distance between the ring's present centre and the wanted one, which works
    // whatever its anchors are.
    if (b->canvasRect(at0)) b->anchoredPosition += origin - at0.center();
  }
  if (RectTransform* k = knob.get()) k->anchoredPosition = glm::vec2(0.0f);
  fingerMove(at);
}

// Travel is measured as a fraction of radius, cut to length 1, and rescaled so that output starts
// from 0 at the rim of the dead zone. With radius 100 and deadZone 0.2, a thumb 60 units to the
// right gives l = 0.6 and drives (0.6 - 0.2) / 0.8 = 0.5.
void TouchStick::fingerMove(glm::vec2 at) {
  const float reach = radius > 0.0f ? radius : 1.0f;
  glm::vec2 d = (at - origin) / reach;
  const float len = glm::length(d);
  if (len > 1.0f) d /= len;
  // Stops short of 1 so that the divisor 1 - dz cannot become 0.
  const float dz = std::clamp(deadZone, 0.0f, 0.99f);
  const float l = std::min(len, 1.0f);
  glm::vec2 v(0.0f);
  // Being beyond dz also means l is above 0, so the division by l is defined.
  if (l > dz) v = d / l * ((l - dz) / (1.0f - dz));
  // The knob follows the thumb inside the dead zone too, where the axes stay at 0.
  if (RectTransform* k = knob.get()) k->anchoredPosition = d * reach;
  drive(v);
}

void TouchStick::fingerUp(glm::vec2, bool) {
  drive(glm::vec2(0.0f));
  if (RectTransform* b = base.get()) b->anchoredPosition = rest_;
  if (RectTransform* k = knob.get()) k->anchoredPosition = glm::vec2(0.0f);
}

void TouchStick::onDisable() {
  // Runs before the base call, which ends the hold; without it the axes would keep the last value
  // driven and the ring would stay where the thumb landed.
  if (held()) fingerUp(origin, false);
  TouchControl::onDisable();
}

// ---- the look area --------------------------------------------------------------

void TouchLookArea::fingerMove(glm::vec2 at) {
  const glm::vec2 d = at - last_;
  last_ = at;
  if (d == glm::vec2(0.0f)) return;
  Input& in = RunContext::current().input();
  in.addAxisDelta(horizontalAxis, d.x * sensitivity);
  in.addAxisDelta(verticalAxis, (invertY ? -d.y : d.y) * sensitivity);
}

// ---- buttons --------------------------------------------------------------------

void TouchButton::fingerDown(glm::vec2) {
  pressed = true;
  if (mode != TouchButtonMode::Hold) return;
  Input& in = RunContext::current().input();
  if (!button.empty()) in.hold(button);
  if (key != KeyCode::None) in.holdKey(key);
}

// The counterpart of fingerDown, shared by lifting and disabling, so that what Hold holds is
// released on either path.
void TouchButton::letGo() {
  pressed = false;
  if (mode != TouchButtonMode::Hold) return;
  Input& in = RunContext::current().input();
  if (!button.empty()) in.release(button);
  if (key != KeyCode::None) in.releaseKey(key);
}

// inside matters to Tap alone: Hold lets go wherever the finger lifts, while a Tap slid off the
// control does nothing.
void TouchButton::fingerUp(glm::vec2, bool inside) {
  const bool tapped = mode == TouchButtonMode::Tap && inside;
  letGo();
  if (!tapped) return;
  Input& in = RunContext::current().input();
  if (!button.empty()) in.press(button);
  if (key != KeyCode::None) in.pressKey(key);
  if (RunContext* r = liveTimeline()) r->timeline.emit("touch", gameObject().path(), "tapped");
}

void TouchButton::onDisable() {
  // Calls letGo and not fingerUp, so a Tap button that is disabled under the finger does not fire.
  if (held()) letGo();
  TouchControl::onDisable();
}

// ---- showing the controls -------------------------------------------------------

void TouchControls::awake() {
  GameObject* c = controls.get();
  if (!c) return RunContext::current().reportMissing(*this, "controls", "awake");
  const bool touch = RunContext::current().input().touchSupported();
  if (c->activeSelf() != touch) c->SetActive(touch);
}

// ---- fingers ----------------------------------------------------------------------

GameObject* TouchDown(int32_t finger, glm::vec2 p) {
  RunContext& r = RunContext::current();
  // A finger that goes down again without having lifted lifts first.
  if (r.input().findTouch(finger)) TouchUp(finger, p);
  r.input().touchDown(finger, p);
  GameObject* top = fingerHit(p);
  TouchControl* control = atOrAbove<TouchControl>(top);
  Button* button = control ? nullptr : atOrAbove<Button>(top);
  // button was worked out earlier, so it stays null here: a second finger on a busy control does
  // nothing and does not fall through to a button above it.
  if (control && control->held()) control = nullptr;  // another finger has it
  TouchDispatch::drop(finger);
  TouchDispatch::captures().push_back({&r, finger, control, button});
  if (r.timeline.enabled())
    r.timeline.emit("touch", top ? top->path() : "",
                    "finger " + std::to_string(finger) + " down at " + formatVec(p) + (top ? "" : " on nothing"));
  if (control) {
    // The hold is in place before fingerDown runs, so a control disabled in the course of it can
    // still find itself held and clean up.
    TouchDispatch::hold(*control, finger);
    r.guarded(*control, "touch", [&] { control->fingerDown(canvasPoint(*control, p)); });
  }
  return top;
}

void TouchMove(int32_t finger, glm::vec2 p) {
  RunContext& r = RunContext::current();
  if (!r.input().touchMove(finger, p)) return;
  TouchDispatch::Capture* c = TouchDispatch::find(finger);
  TouchControl* control = c ? c->control.get() : nullptr;
  // A control that was disabled, or has since gone to another finger, gets no more moves from this
  // one.
  if (control && control->finger() == finger)
    r.guarded(*control, "touch", [&] { control->fingerMove(canvasPoint(*control, p)); });
}

void TouchUp(int32_t finger, glm::vec2 p) {
  RunContext& r = RunContext::current();
  if (!r.input().touchUp(finger, p)) return;
  // Both pointers are copied out of the capture now, because release erases the entry that c
  // points to.
  TouchDispatch::Capture* c = TouchDispatch::find(finger);
  TouchControl* control = c ? c->control.get() : nullptr;
  Button* button = c ? c->button.get() : nullptr;
  GameObject* top = fingerHit(p);
  if (r.timeline.enabled())
    r.timeline.emit("touch", top ? top->path() : "", "finger " + std::to_string(finger) + " up at " + formatVec(p));
  if (control && control->finger() == finger) {
    const bool inside = atOrAbove<TouchControl>(top) == control;
    // Comes before fingerUp, so finger_ is already cleared if the lift leads to the control being
    // disabled.
    TouchDispatch::release(*control);
    r.guarded(*control, "touch", [&] { control->fingerUp(canvasPoint(*control, p), inside); });
  } else if (button) {
    // A button answers a finger that lifts over it; one slid off it first is a change of mind.
    if (atOrAbove<Button>(top) == button) button->click();
    else if (r.timeline.enabled()) r.timeline.emit("button", button->gameObject().path(), "finger lifted outside");
  }
  // release has removed only a control's entry; this clears those of buttons and of fingers that
  // held nothing.
  TouchDispatch::drop(finger);
}

// ---- scene files ----------------------------------------------------------------

// What the game reads: a control that drives another name drives nothing.
constexpr const char* kAxes[] = {names::kHorizontal, names::kVertical, names::kMouseX, names::kMouseY, "Mouse ScrollWheel"};
// The names offered for TouchButton's button field, as kAxes is for the axis fields.
constexpr const char* kButtons[] = {names::kUse, names::kFire, names::kReload, names::kSwitchWeapon};

DREAD_REGISTER(TouchStick) {
  r.fields(DREAD_NAMED(Self, horizontalAxis).help("the axis the stick's sideways travel drives (-1 left to 1 right)").oneOf(kAxes),
           DREAD_NAMED(Self, verticalAxis).help("the axis the stick's up and down travel drives (-1 down to 1 up)").oneOf(kAxes),
           DREAD_NAMED(Self, radius).help("how far the thumb travels for a full axis, in canvas units"),
           DREAD_NAMED(Self, deadZone).help("part of the travel, 0..1, that drives nothing"),
           DREAD_NAMED(Self, floating).help("the stick centres where the thumb lands; off: on its own rectangle's middle"),
           DREAD_NAMED(Self, base).help("the stick's ring, moved to where the thumb lands and back when it lifts"),
           DREAD_NAMED(Self, knob).help("the stick's knob, following the thumb within radius"));
  // Registered as state, apart from the fields above, since drive and fingerDown overwrite these
  // on every touch.
  r.state(DREAD_NAMED(Self, value).help("the axes as the stick drives them now, each -1..1")).state(DREAD_NAMED(Self, origin).help("the stick's centre while the thumb is on it, in canvas units"));
}
DREAD_DESCRIBE(TouchStick, "An on-screen movement stick: the thumb's way from where it landed drives two axes (Horizontal, Vertical), with a dead zone.")

DREAD_REGISTER(TouchLookArea) {
  r.fields(DREAD_NAMED(Self, horizontalAxis).help("the axis a sideways drag drives").oneOf(kAxes),
           DREAD_NAMED(Self, verticalAxis).help("the axis an up and down drag drives").oneOf(kAxes),
           DREAD_NAMED(Self, sensitivity).help("axis value per canvas unit dragged"),
           DREAD_NAMED(Self, invertY).help("an upward drag looks down"));
}
DREAD_DESCRIBE(TouchLookArea, "An on-screen look area: a finger's drag drives Mouse X and Mouse Y as a mouse's motion, by sensitivity per canvas unit.")

DREAD_REGISTER(TouchButton) {
  r.fields(DREAD_NAMED(Self, button).help("the virtual button it works; empty: none").oneOf(kButtons),
           DREAD_NAMED(Self, key).help("the key it works; None: none"),
           DREAD_NAMED(Self, mode).help("Hold: held while touched; Tap: pressed for one frame when the finger lifts over it"));
  // Written by fingerDown and letGo, in Tap mode as well as Hold.
  r.state(DREAD_NAMED(Self, pressed).help("a finger is on it"));
}
DREAD_DESCRIBE(TouchButton, "An on-screen button bound to a virtual button (Use, Fire) or a key (Escape, M): held while touched, or tapped as the finger lifts over it.")

DREAD_REGISTER(TouchControls) { r.fields(DREAD_NAMED(Self, controls).help("the object holding the on-screen controls, switched on on a touch screen and off elsewhere")); }
DREAD_DESCRIBE(TouchControls, "Shows its on-screen controls on a touch screen only.")

}  // namespace dread
