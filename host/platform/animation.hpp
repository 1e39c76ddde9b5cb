#pragma once
// The animation layer: a state machine of named clips. A trigger or a boolean
// starts the clip that the scene binds to it; a clip runs for its length in
// scaled time (unless the animator runs on unscaled time), fires its events,
// which call operations by name on every behaviour of the animator's own
// object, and then holds its last frame, loops, or hands over to its next clip.
// Switching the animator or its object off and on again starts it afresh from
// its entry clip with its booleans cleared, as engines do.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/participant.hpp"

namespace dread {

struct AnimationEvent {
  float time = 0.0f;   // seconds into the clip
  std::string call;    // operation name on the animator's object
  std::string arg;     // optional argument: text, or a number for operations that take one
  static void reflect(RecordReflect<AnimationEvent>& r);
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::string next = {};  // clip that follows when this one ends (not looping); none if empty
  static void reflect(RecordReflect<AnimationClip>& r);
};

struct BoolBinding {
  std::string name;     // the boolean (false until set)
  std::string onTrue;   // clip started when it becomes true
  std::string onFalse;  // clip started when it becomes false
  static void reflect(RecordReflect<BoolBinding>& r);
};

struct TriggerBinding {
  std::string name;
  std::string clip;
  static void reflect(RecordReflect<TriggerBinding>& r);
};

class Animator : public Behaviour, FrameParticipant {
 public:
  Animator() = default;
  Animator(const Animator& o);  // the scene-set machine; a copy starts afresh
  ~Animator() override;
  void onEnable() override;
  void onDisable() override;
  void afterSequences() override;

  // A trigger whose clip is already the current one starts nothing new. On an
  // animator that is switched off, triggers and booleans are ignored with a warning.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void Play(const std::string& clip);
  bool isPlaying(const std::string& clip) const { return state == clip; }
  float normalizedTime() const;  // 0..1 through the current clip (beyond 1 never: it holds)

  // Scene-set
  std::vector<AnimationClip> clips;
  std::vector<TriggerBinding> triggers;
  std::vector<BoolBinding> bools;
  std::string entry;  // clip playing when the animator starts; none if empty
  float speed = 1.0f;
  bool unscaledTime = false;  // runs on while the game is paused

  // State
  std::string state;       // current clip
  float stateTime = 0.0f;  // seconds into it
  std::map<std::string, bool> boolValues;

 private:
  const AnimationClip* clip(const std::string& name) const;
  void fire(const AnimationEvent& e);
  void warnOnce(const std::string& key, const std::string& line);
  bool registered_ = false;
  bool fresh_ = false;  // the clip started since the last advance: events at 0 are due
  std::set<std::string> warned_;
};

}  // namespace dread
