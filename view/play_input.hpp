#pragma once
// A desktop player's keyboard and mouse, turned into the playtests' own steps
// ({axis: Horizontal, value: 1}, {hold: Use}, {click: [x, y]}, ...), written as
// YAML flow maps, one batch per fixed frame. The window feeds it; so can a test,
// headless. Because the game sees only these steps, a recorded session replays
// exactly.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace dread {
class Runtime;
}

namespace dread::view {

enum class PlayKey { W, A, S, D, Up, Down, Left, Right, E, Escape, Tab, M, L, F };

class PlayerInput {
 public:
  void key(PlayKey k, bool down);
  void mouseMotion(glm::vec2 windowDelta);  // window pixels, y down
  void pointer(glm::vec2 screenPoint);      // game screen pixels from the lower left
  void button(int index, bool down);        // 0 the left button
  void wheel(float amount);                 // notches, up positive
  // A finger on a touch screen (or the left button, in touch mode) goes down, moves or lifts at a game
  // screen point. Becomes `touch` steps; the moves of one finger in one frame become one.
  enum class Finger { Down, Move, Up };
  void touch(int finger, Finger phase, glm::vec2 screenPoint);
  // Steps for the next frame of `rt` (what the cursor lock and the UI under the pointer decide); resets
  // what lasts one frame.
  void frameSteps(Runtime& rt, std::vector<std::string>& out);

  float mouseSensitivity = 0.1f;  // axis units per pixel of motion
  bool touchMode = false;  // a touch screen: the cursor is never held, fingers (and the left button) touch

 private:
  void axis(const char* name, float value, std::vector<std::string>& out);
  void drag(Runtime& rt, std::vector<std::string>& out);

  struct FingerEvent {
    int finger;
    Finger phase;
    glm::vec2 at;
  };
  std::vector<FingerEvent> fingers_;
  std::map<PlayKey, bool> held_;
  std::vector<PlayKey> pressed_;  // one-frame keys gone down since the last frame
  std::vector<std::pair<int, bool>> buttons_;
  glm::vec2 motion_{0.0f};
  float wheel_ = 0.0f;
  glm::vec2 pointer_{0.0f};
  std::optional<glm::vec2> sentPointer_{glm::vec2(0.0f)};  // the input layer starts at the corner
  std::map<std::string, float> sentAxes_;
  bool leftHeld_ = false;
  bool firing_ = false;  // "Fire" held by the left button
  bool rightHeld_ = false;  // looking around while the game leaves the cursor free
  std::string dragging_;  // the path of the slider being dragged
  std::string scrolling_;  // the path of the scroll view being dragged
  glm::vec2 scrollFrom_{0.0f};
  std::optional<float> sentSlider_;
};

}  // namespace dread::view
