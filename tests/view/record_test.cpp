// A session played through the window's input path (PlayerInput, fed the way
// the window feeds it), recorded, and replayed by the playtest runner: the
// replay's timeline is the session's, line for line, and its end checks hold.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <functional>
#include <map>
#include <sstream>

#include "playtest/scenario.hpp"
#include "host/runtime.hpp"
#include "view/play.hpp"

namespace dread::view {
namespace {

const std::filesystem::path kContent = std::filesystem::path(DREAD_SOURCE_DIR) / "tests/view/content";

// Feeds what a player does at given frames, and ends after the last.
class Script final : public PlayFrontend {
 public:
  std::map<int64_t, std::function<void(PlayerInput&)>> at;
  int64_t lastFrame = 0;
  void input(Runtime& rt, PlayerInput& in) override {
    auto it = at.find(rt.time.frame + 1);
    if (it != at.end()) it->second(in);
  }
  bool show(Runtime& rt) override { return rt.time.frame < lastFrame; }
};

std::vector<std::string> linesUntilChecks(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l.find(" expect ") != std::string::npos || l.find(" passed, ") != std::string::npos) break;
    if (l.rfind("runtime warnings: ", 0) == 0) break;  // the summary of the run, after its last frame
    if (l.rfind("recorded ", 0) == 0) continue;
    if (l.rfind("playtest ", 0) == 0) continue;  // the header names the file, which differs
    out.push_back(l);
  }
  return out;
}

TEST(ViewRecord, ARecordedSessionReplaysWithTheSameTimelineAndItsEndChecksHold) {
  const auto file = std::filesystem::temp_directory_path() / "dread_view_record_test.yaml";
  PlayOptions o;
  o.scene = "view_play";
  o.content = kContent;
  o.record = file;
  Script s;
  s.lastFrame = 150;
  s.at[2] = [](PlayerInput& in) { in.key(PlayKey::W, true); };      // walk into the trap
  s.at[60] = [](PlayerInput& in) { in.key(PlayKey::W, false); };
  s.at[70] = [](PlayerInput& in) { in.pointer({200, 300}), in.button(0, true); };  // tap the button
  s.at[72] = [](PlayerInput& in) { in.button(0, false); };
  s.at[80] = [](PlayerInput& in) { in.pointer({430, 100}), in.button(0, true); };  // drag the slider
  for (int f = 81; f < 90; ++f) s.at[f] = [f](PlayerInput& in) { in.pointer({430.0f + 25.0f * static_cast<float>(f - 80), 100}); };
  s.at[90] = [](PlayerInput& in) { in.button(0, false); };
  s.at[100] = [](PlayerInput& in) { in.key(PlayKey::E, true), in.key(PlayKey::Escape, true); };
  s.at[103] = [](PlayerInput& in) { in.key(PlayKey::E, false), in.key(PlayKey::Escape, false); };
  s.at[120] = [](PlayerInput& in) { in.pointer({150, 400}), in.button(0, true); };  // drag the page up
  s.at[122] = [](PlayerInput& in) { in.pointer({150, 460}); };
  s.at[124] = [](PlayerInput& in) { in.button(0, false); };
  s.at[115] = [](PlayerInput& in) { in.pointer({400, 450}), in.button(0, true); };  // fire where no UI is
  s.at[116] = [](PlayerInput& in) { in.button(0, false); };
  s.at[105] = [](PlayerInput& in) { in.key(PlayKey::F, true); };  // the flashlight's key
  s.at[106] = [](PlayerInput& in) { in.key(PlayKey::F, false); };
  s.at[110] = [](PlayerInput& in) { in.button(1, true), in.mouseMotion({30, -10}); };  // look while the right button is held
  s.at[112] = [](PlayerInput& in) { in.button(1, false); };
  std::ostringstream played, errors;
  ASSERT_EQ(playSession(o, s, played, errors), 0) << errors.str();

  std::ifstream f(file);
  std::stringstream recording;
  recording << f.rdbuf();
  const std::string rec = recording.str();
  // The player's deeds are steps of the playtest vocabulary.
  for (const char* step : {"axis: Vertical, value: 1", "axis: Vertical, value: 0", "click: [200, 300]", "hold: Fire", "release: Fire",
                           "op: Slider.SetValue", "hold: Use", "release: Use", "key: Escape", "key: F", "axis: Mouse X, value: 3",
                           "axis: Mouse ScrollWheel, value: 60"})
    EXPECT_NE(rec.find(step), std::string::npos) << step << "\n" << rec;

  std::ostringstream replayed, replayErrors;
  ScenarioResult r = runScenario(file, ScenarioOptions{}, replayed, replayErrors);
  EXPECT_FALSE(r.invalid) << replayErrors.str();
  EXPECT_EQ(r.failed, 0) << replayed.str();
  EXPECT_GE(r.passed, 5);  // the scene and the HUD objects
  const auto a = linesUntilChecks(played.str()), b = linesUntilChecks(replayed.str());
  EXPECT_EQ(a, b);
  // The session did what the script did: the trap fired, the tap reached the button, the slider moved.
  const std::string tl = played.str();
  EXPECT_NE(tl.find("active    ScareCam  true"), std::string::npos) << tl;
  EXPECT_NE(tl.find("Canvas/Status  \"hello\""), std::string::npos) << tl;
  EXPECT_NE(tl.find("Canvas/Volume  value"), std::string::npos) << tl;
  EXPECT_NE(rec.find("\"Canvas/List/Page\": true"), std::string::npos) << rec;
  // Only the tap where no UI lies fires.
  EXPECT_EQ(rec.find("hold: Fire"), rec.rfind("hold: Fire")) << rec;
  EXPECT_GT(rec.find("hold: Fire"), rec.find("pointer: [400, 450]")) << rec;
  // The end state holds what a level turns on: the key ring, hit points, doors, the HUD's texts.
  for (const char* check : {"\"Player/PlayerController.keys\": [\"cellar\"]", "\"Player/PlayerController.hitPoints\": 80.0",
                            "\"Player/PlayerController.hasKey\": false", "\"Door/DoorScript.open\": true",
                            "    text:\n", "\"Canvas/Status\": \"hello\""})
    EXPECT_NE(rec.find(check), std::string::npos) << check << "\n" << rec;
  std::filesystem::remove(file);
}

// A recording names its content relative to itself: moved with its content, it still runs.
TEST(ViewRecord, ARecordingMovedWithItsContentStillRuns) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("dread_view_moved_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "game" / "recordings");
  fs::copy(kContent, root / "game" / "content", fs::copy_options::recursive);
  PlayOptions o;
  o.scene = "view_play";
  o.content = root / "game" / "content";
  o.record = root / "game" / "recordings" / "session.yaml";
  Script s;
  s.lastFrame = 20;
  s.at[2] = [](PlayerInput& in) { in.key(PlayKey::W, true); };
  std::ostringstream played, errors;
  ASSERT_EQ(playSession(o, s, played, errors), 0) << errors.str();
  std::ifstream f(o.record);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("content: \"../content\"\n"), std::string::npos) << text.str();
  fs::rename(root / "game", root / "moved");
  std::ostringstream replayed, replayErrors;
  ScenarioResult r = runScenario(root / "moved" / "recordings" / "session.yaml", ScenarioOptions{}, replayed, replayErrors);
  EXPECT_FALSE(r.invalid) << replayErrors.str();
  EXPECT_EQ(r.failed, 0) << replayed.str();
  EXPECT_GE(r.passed, 5) << replayed.str();
  fs::remove_all(root);
}

TEST(ViewRecord, ASessionOfABadSceneFailsWithAReason) {
  PlayOptions o;
  o.scene = "nowhere";
  o.content = kContent;
  Script s;
  std::ostringstream out, err;
  EXPECT_EQ(playSession(o, s, out, err), 2);
  EXPECT_NE(err.str().find("nowhere"), std::string::npos);
}

}  // namespace
}  // namespace dread::view
