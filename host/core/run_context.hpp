#pragma once
// The current run as the host's own wings see it: its clock, timeline, random
// source and scene, and the plumbing that objects, behaviours, sequences and
// the platform services call. The runtime (host/runtime.hpp) is the one
// implementation; core, platform and fps call through here so that no wing
// includes the layer that composes it.
//
// Host-internal: behaviours reach the run through host/services.hpp and never
// include this header.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/participant.hpp"
#include "host/core/random.hpp"
#include "host/core/timeline.hpp"

namespace dread {

class Assets;
class GameObject;
class Input;
class Scene;
struct OpInfo;
struct OpArg;
struct SequencePromise;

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

  // Game time and its step as a behaviour reads them: the physics step's inside physics hooks.
  double now() const { return inFixedStep ? fixedTime : time; }
  float delta() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

// The screen a run plays on: its size in pixels (zero: every canvas keeps the
// size it was laid out for) and the insets of its safe area, in pixels from the
// left, bottom, right and top edges (what a notch or round corners take).
struct ScreenState {
  glm::vec2 size{0.0f};
  glm::vec4 safeInsets{0.0f};
};

class RunContext {
 public:
  using FrameParticipant = dread::FrameParticipant;

  explicit RunContext(uint64_t seed) : random(seed) {}
  virtual ~RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  static RunContext* currentOrNull() { return current_; }
  static RunContext& current() { return *current_; }

  // The run's state, as the wings read it. The runtime alone advances the clock.
  TimeState time;
  ScreenState screen;
  Timeline timeline;
  Random random;
  float listenerVolume() const { return listenerVolume_; }
  virtual Scene* scene() = 0;
  virtual Input& input() = 0;
  virtual const Assets& assets() const = 0;  // the content folder's assets
  virtual bool queriesHitTriggers() const = 0;
  virtual void setTimeScale(float s) = 0;  // negative is 0; reported on the timeline  // project setting: trigger volumes stop rays

  // A request to open a web address: recorded on the timeline, never opened.
  void openURL(std::string_view url) {
    if (timeline.enabled()) timeline.emit("url", std::string(url), "open requested", {{"url", std::string(url)}});
  }
  void log(std::string line) { timeline.log(std::move(line), false); }
  void warn(std::string line) { timeline.log(std::move(line), true); }

  // Objects
  virtual void destroy(GameObject& o) = 0;  // at the end of the frame
  virtual GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                                  GameObject* parent = nullptr) = 0;

  // Calls an operation by name with the missing-reference guard.
  virtual void invoke(Behaviour& b, const OpInfo& op, const OpArg& arg) = 0;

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
  virtual void reportMissing(const Behaviour& b, const char* field, const char* where) = 0;
  virtual void reportFault(const Behaviour& b, const char* what, const char* where) = 0;

  // Lifecycle, called by GameObject and Behaviour
  virtual void objectActivated(GameObject& o) = 0;    // became active in hierarchy
  virtual void objectDeactivated(GameObject& o) = 0;  // left it
  virtual void behaviourEnabledChanged(Behaviour& b) = 0;
  virtual void componentAdded(Behaviour& b) = 0;
  // A trigger report (physics) to one behaviour, guarded.
  virtual void dispatchTrigger(Behaviour& b, Hook kind, GameObject& other) = 0;

  // Scheduler of timed sequences
  virtual void schedule(SequencePromise& p, double wakeTime) = 0;
  virtual void scheduleNextFrame(SequencePromise& p) = 0;
  virtual void unschedule(SequencePromise& p) = 0;

  // Services that take part in the frame (animation, audio).
  void addParticipant(FrameParticipant* p) { participants_.push_back(p); }
  void removeParticipant(FrameParticipant* p);

 protected:
  static RunContext* current_;
  float listenerVolume_ = 1.0f;
  std::vector<FrameParticipant*> participants_;
};

}  // namespace dread
