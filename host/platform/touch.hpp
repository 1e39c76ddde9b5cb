#pragma once
// On-screen controls for touch screens, placed on a HUD canvas like any UI
// object: a movement stick, a look area and buttons bound to a virtual button or
// a key. Fingers reach the UI through TouchDown / TouchMove / TouchUp, which
// also put them in the input layer.
//
// A finger that goes down on a control (the topmost hit of the UI ray cast, or
// its nearest parent with a control) holds that control until it lifts,
// wherever it moves, so one thumb walks while the other looks. A finger that
// goes down on a `Button` clicks it only if it lifts over the same button. A
// label with no control or button above it lets a finger through to what lies
// below; a picture does not.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "host/platform/input.hpp"
#include "host/platform/ui.hpp"

namespace dread {

// A UI object a finger can hold. Points are in its canvas's units.
class TouchControl : public Behaviour {
 public:
  virtual void fingerDown(glm::vec2 at) = 0;
  virtual void fingerMove(glm::vec2 at) = 0;
  // `inside`: the finger lifted over this control.
  virtual void fingerUp(glm::vec2 at, bool inside) = 0;
  void onDisable() override;  // lets go of the finger: what it held is released
  bool held() const { return finger_ >= 0; }
  int32_t finger() const { return finger_; }

 private:
  friend struct TouchDispatch;
  int32_t finger_ = -1;
};

// A movement stick: the thumb lands anywhere in its rectangle (with `floating`,
// the stick's centre is where it lands; else the rectangle's centre) and its way
// from there, up to `radius` canvas units, drives the two axes from -1 to 1.
// Inside `deadZone` (a fraction of the radius) they stay 0; beyond it they rise
// from 0. `base` (a child centred in the stick) moves to where the thumb
// landed and back when it lifts, and `knob` (a child of the base) follows the
// thumb, to show the stick.
class TouchStick : public TouchControl {
 public:
  void fingerDown(glm::vec2 at) override;
  void fingerMove(glm::vec2 at) override;
  void fingerUp(glm::vec2 at, bool inside) override;
  void onDisable() override;

  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float radius = 120.0f;
  float deadZone = 0.15f;
  bool floating = true;
  Ref<RectTransform> base;
  Ref<RectTransform> knob;
  glm::vec2 value{0.0f};   // the axes as driven now
  glm::vec2 origin{0.0f};  // where the stick's centre is, in canvas units

 private:
  void drive(glm::vec2 v);
  glm::vec2 rest_{0.0f};  // where the base rests while no thumb is on the stick
};

// A look area: a finger dragged over it turns its way into the axes, as a
// mouse's motion: `sensitivity` axis units per canvas unit, for the frame in
// which it moved (so smoothing of mouse look smooths it the same way).
class TouchLookArea : public TouchControl {
 public:
  void fingerDown(glm::vec2 at) override { last_ = at; }
  void fingerMove(glm::vec2 at) override;
  void fingerUp(glm::vec2 at, bool) override { fingerMove(at); }

  std::string horizontalAxis = "Mouse X";
  std::string verticalAxis = "Mouse Y";
  float sensitivity = 0.05f;
  bool invertY = false;

 private:
  glm::vec2 last_{0.0f};
};

enum class TouchButtonMode : int32_t {
  Hold,  // held while the finger is down, wherever it moves
  Tap,   // pressed for one frame when the finger lifts over it
};
template <>
struct EnumNames<TouchButtonMode> {
  static constexpr std::pair<const char*, TouchButtonMode> values[] = {{"Hold", TouchButtonMode::Hold},
                                                                       {"Tap", TouchButtonMode::Tap}};
};

// A button bound to a virtual button ("Use", "Fire") or a key (Escape, M), or
// both. `pressed` shows whether a finger is on it.
class TouchButton : public TouchControl {
 public:
  void fingerDown(glm::vec2 at) override;
  void fingerMove(glm::vec2) override {}
  void fingerUp(glm::vec2 at, bool inside) override;
  void onDisable() override;

  std::string button;
  KeyCode key = KeyCode::None;
  TouchButtonMode mode = TouchButtonMode::Hold;
  bool pressed = false;

 private:
  void letGo();
};

// Shows `controls` when the run is on a touch screen and hides it otherwise,
// when it wakes: a scene keeps its on-screen controls switched off in its file.
class TouchControls : public Behaviour {
 public:
  void awake() override;
  Ref<GameObject> controls;
};

// What a finger does, in screen pixels: into the input layer and to the UI.
// TouchDown returns the topmost UI object hit, or null.
GameObject* TouchDown(int32_t finger, glm::vec2 screenPoint);
void TouchMove(int32_t finger, glm::vec2 screenPoint);
void TouchUp(int32_t finger, glm::vec2 screenPoint);

}  // namespace dread
