#pragma once
// The runtime: one run of the game. It owns the current scene, the frame loop,
// time, input, the timeline and the scheduler of timed sequences, and calls the
// behaviours' hooks in the frame order documented in host/README.md.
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

namespace dread {

class Store;
struct OpInfo;
struct OpArg;

struct RunSettings {
  double frameTime = 1.0 / 60.0;  // unscaled seconds per frame
  float fixedTime = 0.02f;        // physics step
  std::string platform = "Android";
  uint64_t seed = 1;
};

struct TimeState {
  double unscaledTime = 0.0;  // since the run began
  double time = 0.0;          // scaled game time
  double fixedTime = 0.0;     // game time of the last physics step
  double levelLoadTime = 0.0; // game time when the current scene finished loading
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  bool inFixedStep = false;
  int64_t frame = -1;
};

class Runtime {
 public:
  Runtime(Content& content, Store& store, RunSettings settings = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  static Runtime& current();
  static Runtime* currentOrNull() { return current_; }

  // Scenes. Requests are refused with a log line unless the name is in the build
  // manifest; the change happens at the end of the current frame.
  void requestScene(std::string_view name);
  void requestScene(int buildIndex);
  // Loads at once (before the first frame). False, with diagnostics, for bad content.
  bool loadSceneNow(int buildIndex, Diagnostics& diags);
  // Runs a scene made in code (tests, benchmarks) in place of the current one.
  void startScene(std::unique_ptr<Scene> scene);
  Scene* scene() { return scene_.get(); }
  bool hasPendingScene() const { return pendingScene_.has_value(); }

  void frame();  // runs one frame
  bool quitRequested() const { return quit_; }
  void quit();

  // Objects
  void destroy(GameObject& o);  // at the end of the frame
  GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                          GameObject* parent = nullptr);

  // Calls an operation by name with the missing-reference guard.
  void invoke(Behaviour& b, const OpInfo& op, const OpArg& arg);

  // Runs `f` as one call of behaviour `b`: a missing reference or another fault
  // stops the call there with one log line, and the game goes on.
  template <class F>
  void guarded(Behaviour& b, const char* where, F&& f) {
    try {
      f();
    } catch (const MissingReference& m) {
      reportMissing(b, m.field, where);
    } catch (const std::exception& e) {
      reportFault(b, e.what(), where);
    }
  }
  void reportMissing(const Behaviour& b, const char* field, const char* where);
  void reportFault(const Behaviour& b, const char* what, const char* where);

  // Services
  TimeState time;
  Input input;
  Timeline timeline;
  Random random;
  Store& store;
  Content& content;
  RunSettings settings;
  float listenerVolume = 1.0f;
  void setTimeScale(float s);
  void setListenerVolume(float v);
  void log(std::string line);
  void warn(std::string line);

  // Lifecycle, called by GameObject and Behaviour
  void objectActivated(GameObject& o);    // became active in hierarchy
  void objectDeactivated(GameObject& o);  // left it
  void behaviourEnabledChanged(Behaviour& b);
  void componentAdded(Behaviour& b);
  void dispatchTrigger(Behaviour& b, Hook kind, GameObject& other);

  // Scheduler of timed sequences
  void schedule(SequencePromise& p, double wakeTime);
  void scheduleNextFrame(SequencePromise& p);
  void unschedule(SequencePromise& p);
  size_t waitingSequences() const;

  // Hooks of the frame that other services take part in (physics, animation).
  struct FrameParticipant {
    virtual ~FrameParticipant() = default;
    virtual void afterSequences() {}  // animation: clips advance and fire their events
  };
  void addParticipant(FrameParticipant* p) { participants_.push_back(p); }
  void removeParticipant(FrameParticipant* p);

 private:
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

  static Runtime* current_;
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
  std::vector<FrameParticipant*> participants_;
};

// Convenience for behaviours: the current run's services.
inline Runtime& rt() { return Runtime::current(); }

}  // namespace dread
