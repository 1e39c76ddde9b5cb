#pragma once
// The inspector beside the game (Dear ImGui): the scene tree with activation,
// the selected object's transform and every registered field of its
// components, the timeline's last lines, playback speed, pause and one-frame
// step, and the volumes' wireframes. It changes the game only where a value is
// edited in it.
#include <string>

#include "host/core/handle.hpp"

#include "view/play.hpp"

namespace dread {
class GameObject;
class Runtime;
}  // namespace dread

namespace dread::view {

struct InspectorState {
  bool visible = true;
  bool paused = false;
  bool stepOnce = false;
  bool volumes = false;
  float speed = 1.0f;  // real seconds are multiplied by it before they make game frames
};

class Inspector {
 public:
  void draw(Runtime& rt, InspectorState& state, const TimelineTail* tail);

 private:
  void tree(GameObject& o);
  void details(Runtime& rt, GameObject& o);

  Ref<GameObject> selected_;
  std::string editing_;  // "component/field" being edited
  std::string text_;
  std::string error_;
};

}  // namespace dread::view
