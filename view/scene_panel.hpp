#pragma once
// The inspector beside the game (Dear ImGui): the scene tree with activation,
// the selected object's transform and every registered field of its
// components, the timeline's last lines, playback speed, pause and one-frame
// step, and the volumes' wireframes. It changes the game only where a value is
// edited in it.
#include <string>

#include "host/core/handle.hpp"
#include "host/files/scene_edits.hpp"

#include "view/play.hpp"

namespace dread {
class GameObject;
class Runtime;
class Scene;
}  // namespace dread

namespace dread::view {

struct InspectorState {
  bool visible = true;
  bool paused = false;
  bool stepOnce = false;
  bool volumes = false;
  float speed = 1.0f;  // real seconds are multiplied by it before they make game frames
  bool save = false;   // Ctrl+S: write the edits into the scene file
};

class Inspector {
 public:
  void draw(Runtime& rt, InspectorState& state, const TimelineTail* tail);
  // Writes the edits made so far into the running scene's file (the button and
  // Ctrl+S); the line to show says what happened.
  std::string save(Runtime& rt);
  SceneEdits& edits() { return edits_; }
  // True once after a save wrote the scene file.
  bool takeSaved() {
    const bool s = wrote_;
    wrote_ = false;
    return s;
  }

 private:
  void tree(GameObject& o);
  void details(Runtime& rt, GameObject& o);

  Ref<GameObject> selected_;
  std::string editing_;  // "component/field" being edited
  std::string text_;
  std::string error_;
  SceneEdits edits_;
  std::string saved_;  // what the last save said
  bool wrote_ = false;
  // The selected object's path, to find it again in a scene read again from its file.
  std::string selectedPath_;
  const Scene* selectedIn_ = nullptr;
};

}  // namespace dread::view
