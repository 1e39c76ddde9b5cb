/*
 * Holds the state of buttons, keys, pointer, touches and axes between two calls of endFrame.
 * Driving calls change that state. Queries read it and, for buttons, axes and keys, also record
 * that the game asked. A down or up is set only where held really changes, so repeating a hold
 * gives one down. One-frame presses are marked in side tables, and endFrame turns each mark into a
 * release that the following frame sees, so it has to run after the game has read the frame's
 * input.
 */
#include "host/platform/input.hpp"

#include <array>

namespace dread {

namespace {
struct KeyEntry {
  KeyCode code;
  const char* name;
};
// Lookups in both directions and keyNames share this table. A KeyCode added to the enum needs a
// row here: without one, keyName answers "None" for it and parseKey cannot find it.
constexpr std::array kKeys = {
    KeyEntry{KeyCode::None, "None"},         KeyEntry{KeyCode::Escape, "Escape"},
    KeyEntry{KeyCode::Tab, "Tab"},           KeyEntry{KeyCode::Space, "Space"},
    KeyEntry{KeyCode::Return, "Return"},     KeyEntry{KeyCode::Backspace, "Backspace"},
    KeyEntry{KeyCode::A, "A"}, KeyEntry{KeyCode::B, "B"}, KeyEntry{KeyCode::C, "C"}, KeyEntry{KeyCode::D, "D"},
    KeyEntry{KeyCode::E, "E"}, KeyEntry{KeyCode::F, "F"}, KeyEntry{KeyCode::G, "G"}, KeyEntry{KeyCode::H, "H"},
    KeyEntry{KeyCode::I, "I"}, KeyEntry{KeyCode::J, "J"}, KeyEntry{KeyCode::K, "K"}, KeyEntry{KeyCode::L, "L"},
    KeyEntry{KeyCode::M, "M"}, KeyEntry{KeyCode::N, "N"}, KeyEntry{KeyCode::O, "O"}, KeyEntry{KeyCode::P, "P"},
    KeyEntry{KeyCode::Q, "Q"}, KeyEntry{KeyCode::R, "R"}, KeyEntry{KeyCode::S, "S"}, KeyEntry{KeyCode::T, "T"},
    KeyEntry{KeyCode::U, "U"}, KeyEntry{KeyCode::V, "V"}, KeyEntry{KeyCode::W, "W"}, KeyEntry{KeyCode::X, "X"},
    KeyEntry{KeyCode::Y, "Y"}, KeyEntry{KeyCode::Z, "Z"},
    KeyEntry{KeyCode::Alpha0, "Alpha0"}, KeyEntry{KeyCode::Alpha1, "Alpha1"}, KeyEntry{KeyCode::Alpha2, "Alpha2"},
    KeyEntry{KeyCode::Alpha3, "Alpha3"}, KeyEntry{KeyCode::Alpha4, "Alpha4"}, KeyEntry{KeyCode::Alpha5, "Alpha5"},
    KeyEntry{KeyCode::Alpha6, "Alpha6"}, KeyEntry{KeyCode::Alpha7, "Alpha7"}, KeyEntry{KeyCode::Alpha8, "Alpha8"},
    KeyEntry{KeyCode::Alpha9, "Alpha9"},
    KeyEntry{KeyCode::UpArrow, "UpArrow"},   KeyEntry{KeyCode::DownArrow, "DownArrow"},
    KeyEntry{KeyCode::LeftArrow, "LeftArrow"}, KeyEntry{KeyCode::RightArrow, "RightArrow"},
    KeyEntry{KeyCode::LeftShift, "LeftShift"}, KeyEntry{KeyCode::LeftControl, "LeftControl"},
    KeyEntry{KeyCode::F1, "F1"}, KeyEntry{KeyCode::F2, "F2"}, KeyEntry{KeyCode::F3, "F3"},
    KeyEntry{KeyCode::F4, "F4"}, KeyEntry{KeyCode::F5, "F5"},
    KeyEntry{KeyCode::Mouse0, "Mouse0"}, KeyEntry{KeyCode::Mouse1, "Mouse1"},
};
}  // namespace

const char* keyName(KeyCode k) {
  for (auto& e : kKeys)
    if (e.code == k) return e.name;
  return "None";
}

std::vector<std::string> keyNames() {
  std::vector<std::string> out;
  for (auto& e : kKeys) out.push_back(e.name);
  return out;
}

// The spelling must match exactly, case included: "Escape" is found, "escape" is not. `out` is
// written only on success, so the caller's value survives a failed parse.
bool parseKey(std::string_view name, KeyCode& out) {
  for (auto& e : kKeys)
    if (name == e.name) {
      out = e.code;
      return true;
    }
  return false;
}

void Input::noteRead(std::string_view name) const {
  // Found first, so that a name read every frame costs no allocation after its first read.
  if (namesRead_.find(name) == namesRead_.end()) namesRead_.emplace(name);
}
bool Input::wasRead(std::string_view name) const { return namesRead_.find(name) != namesRead_.end(); }
bool Input::wasRead(KeyCode k) const { return keysRead_.count(k) != 0; }

// The member pointer picks held, down or up, so the three queries share one lookup. The name is
// noted even when no such button exists, and find keeps a query from creating an entry: an unknown
// name reads as false.
bool Input::buttonFlag(std::string_view name, bool ButtonState::*flag) const {
  noteRead(name);
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.*flag;
}
bool Input::keyFlag(KeyCode k, bool ButtonState::*flag) const {
  keysRead_.insert(k);
  auto it = keys_.find(k);
  return it != keys_.end() && it->second.*flag;
}

bool Input::getButton(std::string_view name) const { return buttonFlag(name, &ButtonState::held); }
bool Input::getButtonDown(std::string_view name) const { return buttonFlag(name, &ButtonState::down); }
bool Input::getButtonUp(std::string_view name) const { return buttonFlag(name, &ButtonState::up); }
// Adds three sources without clamping: with D held and a control axis of 0.5, "Horizontal" gives
// 1.5.
float Input::getAxis(std::string_view name) const {
  noteRead(name);
  float touch = 0.0f;
  if (auto c = controlAxes_.find(name); c != controlAxes_.end()) touch += c->second;
  if (auto d = axisDeltas_.find(name); d != axisDeltas_.end()) touch += d->second;
  return driverAxis(name) + touch;
}

// A value given by setAxis wins over the keys for good, even when it is 0, because the test is
// whether the entry exists.
float Input::driverAxis(std::string_view name) const {
  auto it = axes_.find(name);
  if (it != axes_.end()) return it->second;
  auto keyAxis = [this](KeyCode plus1, KeyCode plus2, KeyCode minus1, KeyCode minus2) {
    float v = 0.0f;
    // Two keys of one side count once and opposite sides cancel: D with RightArrow gives 1, D with
    // A gives 0. The second key is queried, and so noted as read, only when the first is not held.
    if (getKey(plus1) || getKey(plus2)) v += 1.0f;
    if (getKey(minus1) || getKey(minus2)) v -= 1.0f;
    return v;
  };
  if (name == "Horizontal") return keyAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
  if (name == "Vertical") return keyAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
  return 0.0f;
}
bool Input::getKey(KeyCode k) const { return keyFlag(k, &ButtonState::held); }
bool Input::getKeyDown(KeyCode k) const { return keyFlag(k, &ButtonState::down); }
bool Input::getKeyUp(KeyCode k) const { return keyFlag(k, &ButtonState::up); }
// A button outside 0 to 2 reads as false instead of indexing past the array.
bool Input::getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouse_[b].down; }
bool Input::getMouseButton(int b) const { return b >= 0 && b < 3 && mouse_[b].held; }
bool Input::getMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouse_[b].up; }
void Input::holdPointer(int b) {
  if (b < 0 || b >= 3) return;
  if (!mouse_[b].held) mouse_[b].down = true;
  mouse_[b].held = true;
  // A click made earlier in the frame becomes a lasting hold, since endFrame no longer finds its
  // mark.
  mousePressOnly_[b] = false;
}
void Input::releasePointer(int b) {
  if (b < 0 || b >= 3) return;
  if (mouse_[b].held) mouse_[b].up = true;
  mouse_[b].held = false;
  mousePressOnly_[b] = false;
}

void Input::hold(std::string_view button) {
  auto& s = buttons_[std::string(button)];
  if (!s.held) s.down = true;
  s.held = true;
  // Dropping the mark turns a press from this same frame into a hold that outlasts it.
  pressOnly_.erase(std::string(button));
}
void Input::release(std::string_view button) {
  auto& s = buttons_[std::string(button)];
  if (s.held) s.up = true;
  s.held = false;
  pressOnly_.erase(std::string(button));  // released already: the end of the frame releases nothing more
}
// Marks the button for release only if this call pressed it, so a press during a hold neither
// gives a second down nor ends the hold.
void Input::press(std::string_view button) {
  auto& s = buttons_[std::string(button)];
  if (!s.held) {
    s.down = true;
    pressOnly_[std::string(button)] = true;
  }
  s.held = true;
}
void Input::pressKey(KeyCode k) {
  auto& s = keys_[k];
  if (!s.held) {
    s.down = true;
    keyPressOnly_[k] = true;
  }
  s.held = true;
}
void Input::holdKey(KeyCode k) {
  auto& s = keys_[k];
  if (!s.held) s.down = true;
  s.held = true;
  keyPressOnly_.erase(k);
}
void Input::releaseKey(KeyCode k) {
  auto& s = keys_[k];
  if (s.held) s.up = true;
  s.held = false;
  keyPressOnly_.erase(k);
}
void Input::setAxis(std::string_view name, float v) { axes_[std::string(name)] = v; }
void Input::click(glm::vec2 p) {
  pointer_ = p;
  if (!mouse_[0].held) mouse_[0].down = true;
  mouse_[0].held = true;
  // Set even if the button was already held, so endFrame releases it in either case.
  mousePressOnly_[0] = true;
}

// Skips ended fingers, so an id that went up can go down again in the same frame; both entries are
// then listed until endFrame.
const Touch* Input::findTouch(int32_t fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) return &t;
  return nullptr;
}

void Input::touchDown(int32_t fingerId, glm::vec2 p) {
  if (findTouch(fingerId)) {
    touchMove(fingerId, p);
    return;
  }
  touches_.push_back({fingerId, p, glm::vec2(0.0f), TouchPhase::Began});
  // The first finger still down leads the pointer.
  for (const Touch& t : touches_)
    if (t.phase != TouchPhase::Ended) {
      // The loop stops at the first live finger, so a second finger leaves the pointer where it
      // is.
      if (t.fingerId == fingerId) pointer_ = p;
      break;
    }
}

bool Input::touchMove(int32_t fingerId, glm::vec2 p) {
  bool first = true;
  for (Touch& t : touches_) {
    if (t.phase == TouchPhase::Ended) continue;
    if (t.fingerId == fingerId) {
      // Summed, because several moves can arrive in one frame: steps of 3 and 2 pixels report 5.
      t.deltaPosition += p - t.position;
      t.position = p;
      // A finger that lands and moves within one frame still reports Began, so its start is not
      // missed.
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
      if (first) pointer_ = p;
      return true;
    }
    first = false;
  }
  return false;
}

// Moves first, while the finger is still live, so that its last position reaches the delta and,
// for the leading finger, the pointer.
bool Input::touchUp(int32_t fingerId, glm::vec2 p) {
  if (!touchMove(fingerId, p)) return false;
  for (Touch& t : touches_)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
      t.phase = TouchPhase::Ended;
      break;
    }
  return true;
}

void Input::setControlAxis(std::string_view name, float v) {
  // An existing entry is set to 0 rather than erased, and a 0 for an unknown name adds none.
  if (auto it = controlAxes_.find(name); it != controlAxes_.end()) it->second = v;
  else if (v != 0.0f) controlAxes_.emplace(std::string(name), v);
}

void Input::addAxisDelta(std::string_view name, float d) {
  if (auto it = axisDeltas_.find(name); it != axisDeltas_.end()) it->second += d;
  else axisDeltas_.emplace(std::string(name), d);
}

void Input::endFrame() {
  for (auto& [name, d] : axisDeltas_) d = 0.0f;  // kept, so that a steady drag allocates nothing
  // Ended fingers have been visible for their frame and go before the rest turn Stationary;
  // otherwise they would come back as live touches.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  for (auto& [name, s] : buttons_) {
    s.down = s.up = false;
    // press("Use") in frame 1 reads down and held; here it becomes up, which frame 2 sees, and the
    // next endFrame clears that because the mark is gone.
    if (pressOnly_.count(name)) {
      s.held = false;
      s.up = true;  // seen as released in the next frame
    }
  }
  pressOnly_.clear();
  for (auto& [k, s] : keys_) {
    s.down = s.up = false;
    if (keyPressOnly_.count(k)) {
      s.held = false;
      s.up = true;
    }
  }
  keyPressOnly_.clear();
  for (int i = 0; i < 3; ++i) {
    mouse_[i].down = mouse_[i].up = false;
    if (mousePressOnly_[i]) {
      mouse_[i].held = false;
      mouse_[i].up = true;
      mousePressOnly_[i] = false;
    }
  }
}

}  // namespace dread
