#pragma once
// Input as the game sees it: virtual buttons ("Use", "Fire"), axes ("Mouse X",
// "Horizontal"...), keys, the pointer and the cursor. Automated playtests drive it;
// a "down" lasts one frame and is cleared at the end of the frame.
//
// Touch: fingers, each with an id, go down, move and go up at screen points; a
// finger that went up is still listed (phase Ended) until the end of its frame.
// The pointer follows the first finger down, so the UI ray cast reads a touch as
// it reads a mouse. On-screen controls feed virtual buttons (hold, release,
// press) and axes: a control's axis is added to what the driver or the keys
// give (a stick), an axis delta lasts one frame (a look area's drag).
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace dread {

enum class KeyCode : int32_t {
  None = 0,
  Escape, Tab, Space, Return, Backspace,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  UpArrow, DownArrow, LeftArrow, RightArrow, LeftShift, LeftControl,
  F1, F2, F3, F4, F5,
  Mouse0, Mouse1,
};
const char* keyName(KeyCode k);
bool parseKey(std::string_view name, KeyCode& out);
std::vector<std::string> keyNames();  // every key a scene or playtest may name

struct ButtonState {
  bool held = false;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
};

enum class TouchPhase : int32_t { Began, Moved, Stationary, Ended };

struct Touch {
  int32_t fingerId = 0;
  glm::vec2 position{0.0f};       // screen pixels from the lower left
  glm::vec2 deltaPosition{0.0f};  // moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Queries, as behaviours use them
  bool getButton(std::string_view name) const;      // held
  bool getButtonDown(std::string_view name) const;  // pressed this frame
  bool getButtonUp(std::string_view name) const;
  // An axis set by the driver; "Horizontal" and "Vertical" that were never set
  // follow the held keys (D or the right arrow +1, A or the left arrow -1; W, S,
  // up and down likewise).
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const { return getAxis(name); }
  bool getKey(KeyCode k) const;
  bool getKeyDown(KeyCode k) const;
  bool getKeyUp(KeyCode k) const;
  bool getMouseButtonDown(int button) const;  // 0 primary, 1 secondary, 2 middle
  bool getMouseButton(int button) const;
  bool getMouseButtonUp(int button) const;
  glm::vec2 mousePosition() const { return pointer_; }
  bool cursorLocked() const { return cursorLocked_; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursor(bool locked, bool visible) {
    cursorLocked_ = locked;
    cursorVisible_ = visible;
  }

  // Fingers on the screen this frame, in the order they went down.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& getTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
  const Touch* findTouch(int32_t fingerId) const;
  // Whether the run is on a touch screen (on-screen controls show only then).
  bool touchSupported() const { return touchSupported_; }
  void setTouchSupported(bool v) { touchSupported_ = v; }

  // Driving, as playtests use it
  void hold(std::string_view button);
  void release(std::string_view button);
  void press(std::string_view button);  // down and held for this frame only
  void pressKey(KeyCode k);             // down and held for this frame only
  void holdKey(KeyCode k);
  void releaseKey(KeyCode k);
  void setAxis(std::string_view name, float v);
  void setPointer(glm::vec2 p) { pointer_ = p; }
  void click(glm::vec2 p);  // primary button down and up around this frame
  void holdPointer(int button = 0);
  void releasePointer(int button = 0);

  // A finger goes down, moves, goes up. A down of a finger already down moves it;
  // a move or an up of a finger that is not down is ignored (false).
  void touchDown(int32_t fingerId, glm::vec2 p);
  bool touchMove(int32_t fingerId, glm::vec2 p);
  bool touchUp(int32_t fingerId, glm::vec2 p);
  // What on-screen controls drive: a lasting share of an axis (0 takes it back)
  // and a share that lasts this frame only.
  void setControlAxis(std::string_view name, float v);
  void addAxisDelta(std::string_view name, float d);

  void endFrame();  // clears this frame's downs and ups, ends one-frame presses

  // Whether the game has asked for a button or axis of this name, or for this key,
  // since the input began (so a playtest can say that its input went unheard).
  bool wasRead(std::string_view name) const;
  bool wasRead(KeyCode k) const;

 private:
  // One flag of a button or key, noting that the game asked for it.
  bool buttonFlag(std::string_view name, bool ButtonState::*flag) const;
  bool keyFlag(KeyCode k, bool ButtonState::*flag) const;
  float driverAxis(std::string_view name) const;  // set by the driver, else from the keys

  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<std::string, bool, std::less<>> pressOnly_;  // released at the end of the frame
  std::map<KeyCode, ButtonState> keys_;
  std::map<KeyCode, bool> keyPressOnly_;
  std::map<std::string, float, std::less<>> axes_;
  ButtonState mouse_[3];
  bool mousePressOnly_[3] = {false, false, false};
  glm::vec2 pointer_{0.0f};
  std::vector<Touch> touches_;
  std::map<std::string, float, std::less<>> controlAxes_;
  std::map<std::string, float, std::less<>> axisDeltas_;
  bool touchSupported_ = false;
  void noteRead(std::string_view name) const;
  // The names read, in storage of their own: the first read of a name in some later frame (a menu
  // opened) allocates nothing until a few hundred names were read.
  std::array<std::byte, 16384> namesArena_;
  mutable std::pmr::monotonic_buffer_resource namesPool_{namesArena_.data(), namesArena_.size()};
  mutable std::pmr::set<std::pmr::string, std::less<>> namesRead_{&namesPool_};
  mutable std::set<KeyCode> keysRead_;
  bool cursorLocked_ = false;
  bool cursorVisible_ = true;
};

}  // namespace dread
