#pragma once
// The animation layer: a state machine of named clips. A trigger or a boolean
// starts the clip that the scene binds to it; a clip runs for its length in
// scaled time and fires its events, which call operations by name on every
// behaviour of the animator's own object.
#include <map>
#include <string>
#include <vector>

#include "host/behaviour.hpp"
#include "host/runtime.hpp"

namespace dread {

struct AnimationEventSpec {
  float time = 0.0f;   // seconds into the clip
  std::string call;    // operation name on the animator's object
  std::string arg;     // optional text argument
  static void reflect(RecordReflect<AnimationEventSpec>& r);
};

struct AnimationClipSpec {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  std::vector<AnimationEventSpec> events;
  static void reflect(RecordReflect<AnimationClipSpec>& r);
};

struct BoolBinding {
  std::string name;     // the boolean
  std::string onTrue;   // clip started when it becomes true
  std::string onFalse;  // clip started when it becomes false
  static void reflect(RecordReflect<BoolBinding>& r);
};

struct TriggerBinding {
  std::string name;
  std::string clip;
  static void reflect(RecordReflect<TriggerBinding>& r);
};

class Animator : public Behaviour, Runtime::FrameParticipant {
 public:
  ~Animator() override;
  void onEnable() override;
  void onDisable() override;
  void afterSequences() override;

  void SetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void Play(const std::string& clip);

  // Scene-set
  std::vector<AnimationClipSpec> clips;
  std::vector<TriggerBinding> triggers;
  std::vector<BoolBinding> bools;
  std::string entry;  // clip playing when the animator starts; none if empty

  // State
  std::string state;       // current clip
  float stateTime = 0.0f;  // seconds into it
  std::map<std::string, bool> boolValues;

 private:
  const AnimationClipSpec* clip(const std::string& name) const;
  void fire(const AnimationEventSpec& e);
  bool registered_ = false;
  bool fresh_ = false;  // the clip started this frame: events at 0 are due
};

}  // namespace dread
