#pragma once
// Input as the game sees it: virtual buttons ("Use", "Fire"), axes ("Mouse X",
// "Horizontal"...), keys, the pointer and the cursor. Automated playtests drive it;
// a "down" lasts one frame and is cleared at the end of the frame.
#include <array>
#include <cstddef>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <string_view>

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

struct ButtonState {
  bool held = false;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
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

  void endFrame();  // clears this frame's downs and ups, ends one-frame presses

  // Whether the game has asked for a button or axis of this name, or for this key,
  // since the input began (so a playtest can say that its input went unheard).
  bool wasRead(std::string_view name) const;
  bool wasRead(KeyCode k) const;

 private:
  // One flag of a button or key, noting that the game asked for it.
  bool buttonFlag(std::string_view name, bool ButtonState::*flag) const;
  bool keyFlag(KeyCode k, bool ButtonState::*flag) const;

  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<std::string, bool, std::less<>> pressOnly_;  // released at the end of the frame
  std::map<KeyCode, ButtonState> keys_;
  std::map<KeyCode, bool> keyPressOnly_;
  std::map<std::string, float, std::less<>> axes_;
  ButtonState mouse_[3];
  bool mousePressOnly_[3] = {false, false, false};
  glm::vec2 pointer_{0.0f};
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
