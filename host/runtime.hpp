#pragma once
// The runtime: one run of the game. It owns the current scene, the frame loop,
// time, input, the timeline and the scheduler of timed sequences, and calls the
// behaviours' hooks in the frame order documented in host/README.md. The
// command, the harness and tests drive it; behaviours never include it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/behaviour.hpp"
#include "host/files/content.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/input.hpp"
#include "host/core/random.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/core/run_context.hpp"

namespace dread {

class Store;
struct OpInfo;
struct OpArg;

struct RunSettings {
  double frameTime = 1.0 / 60.0;  // unscaled seconds per frame
  float fixedTime = 0.02f;        // physics step
  std::string platform = "Android";
  uint64_t seed = 1;
  bool touch = false;              // played on a touch screen: on-screen controls show
  glm::vec2 screen{0.0f};          // pixels; zero: canvases keep their own size
  glm::vec4 safeInsets{0.0f};      // left, bottom, right, top, in pixels
};

class Runtime final : public RunContext {
 public:
  Runtime(Content& content, Store& store, RunSettings settings = {});
  ~Runtime() override;
  static Runtime& current() { return static_cast<Runtime&>(RunContext::current()); }
  static Runtime* currentOrNull() { return static_cast<Runtime*>(RunContext::currentOrNull()); }

  // Scenes. Requests are refused with a log line unless the name is in the build
  // manifest; the change happens at the end of the current frame.
  void requestScene(std::string_view name);
  void requestScene(int buildIndex);
  // Loads at once (before the first frame). False, with diagnostics, for bad content.
  bool loadSceneNow(int buildIndex, Diagnostics& diags);
  // Runs a scene made in code (tests, benchmarks) in place of the current one.
  void startScene(std::unique_ptr<Scene> scene);
  Scene* scene() override { return scene_.get(); }
  bool hasPendingScene() const { return pendingScene_.has_value(); }

  void frame();  // runs one frame
  bool quitRequested() const { return quit_; }
  void quit();

  // Objects
  void destroy(GameObject& o) override;  // at the end of the frame
  GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                          GameObject* parent = nullptr) override;

  // Calls an operation by name with the missing-reference guard.
  void invoke(Behaviour& b, const OpInfo& op, const OpArg& arg) override;
  void reportMissing(const Behaviour& b, const char* field, const char* where) override;
  void reportFault(const Behaviour& b, const char* what, const char* where) override;

  // Services, for the command, the harness and tests that drive a run.
  Input& input() override { return input_; }
  bool queriesHitTriggers() const override;
  const Assets& assets() const override { return content.assets(); }
  Store& store;
  Content& content;
  RunSettings settings;
  void setTimeScale(float s) override;
  void setListenerVolume(float v);
  size_t waitingSequences() const;

 private:
  // Lifecycle and scheduler: reached only through RunContext by the host's own parts.
  void objectActivated(GameObject& o) override;
  void objectDeactivated(GameObject& o) override;
  void behaviourEnabledChanged(Behaviour& b) override;
  void componentAdded(Behaviour& b) override;
  void dispatchTrigger(Behaviour& b, Hook kind, GameObject& other) override;
  void schedule(SequencePromise& p, double wakeTime) override;
  void scheduleNextFrame(SequencePromise& p) override;
  void unschedule(SequencePromise& p) override;
  using RunContext::addParticipant;
  using RunContext::removeParticipant;

  void wake(Behaviour& b);
  void runStarts();
  void runList(int list, Hook hook, const char* where);
  void runSequences();
  void endOfFrame();
  void destroyNow(GameObject& o);
  void disableSubtree(GameObject& o, bool destroying);
  void enable(Behaviour& b);
  void disable(Behaviour& b);
  void addToLists(Behaviour& b);
  void removeFromLists(Behaviour& b);
  void unloadScene();
  void activateScene();
  std::unique_ptr<GameObject> cloneTree(const GameObject& src, std::vector<std::pair<Handle, Handle>>& map,
                                        std::vector<Behaviour*>& made);

  Input input_;
  std::unique_ptr<Scene> scene_;
  std::optional<int> pendingScene_;
  bool quit_ = false;

  // Per-hook lists in enable order; removal leaves a hole that is closed at the end of the frame.
  std::vector<Behaviour*> lists_[3];
  bool listHoles_[3] = {false, false, false};
  std::vector<Behaviour*> pendingStarts_;

  struct Waiting {
    SequencePromise* p;
    double wake;
    int64_t frame;  // frame in which the wait began
  };
  std::vector<Waiting> waiting_;
  size_t waitingHoles_ = 0;
};

// The current run, for the command, the harness and tests. Behaviours use services.hpp.
inline Runtime& rt() { return Runtime::current(); }

}  // namespace dread
