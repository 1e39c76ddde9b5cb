#pragma once
// A live session: the game runs on the playtest driver in whole fixed frames,
// fed by a front end (the window, or a script in tests) through PlayerInput,
// and can be recorded as a playtest that `dread run` replays exactly.
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "view/play_input.hpp"

namespace dread {
class Runtime;
}

namespace dread::view {

class AssetReload;

struct PlayOptions {
  std::string scene;                    // empty: the first of the build manifest
  std::filesystem::path content;        // the content folder
  std::string prefsPath;                // the store file
  std::filesystem::path record;         // empty: no recording
  double frameTime = 1.0 / 60.0;
  double until = 0.0;  // unscaled seconds after which the session ends as a closed window ends it; 0: never
  bool touch = false;  // a touch screen: the on-screen controls show; the recording says so
  int screenWidth = 0, screenHeight = 0;  // the game's screen in pixels; 0: the canvases' own
  // The running scene is read again when its file changes (not while recording:
  // the recording could not replay it).
  bool reload = true;
};

class PlayFrontend {
 public:
  virtual ~PlayFrontend() = default;
  // Before a frame: what the player did since the last one.
  virtual void input(Runtime& rt, PlayerInput& in) = 0;
  // After a frame: show it, and return once the next frame is due; false ends the session.
  virtual bool show(Runtime& rt) = 0;
  // After the scene file or a picture changed: `errors` empty when all read again,
  // else why the old version stays in use ("FILE:LINE:COL: error: ...").
  virtual void sceneReloaded(const std::vector<std::string>& errors) { (void)errors; }
  // True once after the front end wrote the running scene's file itself (the
  // inspector's save): the scene shows that already, and is not read again for it.
  virtual bool wroteSceneFile() { return false; }
  // About once a second when the session reloads: the sounds and shaders the front end
  // holds, read again where they changed; null when it holds none. Their errors are its
  // own to show beside the scene's.
  virtual const AssetReload* reloadAssets(const Runtime& rt) {
    (void)rt;
    return nullptr;
  }
};

// The readable timeline of the session (one line per event), newest last, at most `capacity` lines.
struct TimelineTail {
  std::deque<std::string> lines;
  size_t capacity = 200;
};

// Plays until the front end or the game ends it. The timeline goes to `out`, errors to `err`.
// Exit code: 0, or 2 for bad content, a bad scene or a recording that could not be written.
int playSession(const PlayOptions& options, PlayFrontend& frontend, std::ostream& out, std::ostream& err,
                TimelineTail* tail = nullptr);

// The game's own content folder (beside the command's sources), or "content" in the working folder.
std::filesystem::path defaultContent();

}  // namespace dread::view
