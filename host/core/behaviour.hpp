#pragma once
// The base of every component: the game's behaviours and the host's own parts
// (labels, volumes, sources...). A class overrides only the hooks it uses; the
// registry notes which ones, so the frame loop calls nothing else.
#include <cstdint>
#include <string>

#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class GameObject;
struct TypeInfo;
template <class T>
class RecordReflect;  // fields of plain records (registry.hpp)

enum Hook : uint32_t {
  kHookAwake = 1u << 0,
  kHookOnEnable = 1u << 1,
  kHookStart = 1u << 2,
  kHookFixedUpdate = 1u << 3,
  kHookUpdate = 1u << 4,
  kHookLateUpdate = 1u << 5,
  kHookOnDisable = 1u << 6,
  kHookOnDestroy = 1u << 7,
  kHookTriggerEnter = 1u << 8,
  kHookTriggerStay = 1u << 9,
  kHookTriggerExit = 1u << 10,
  kHookAll = (1u << 11) - 1,
};

class Behaviour : public Object {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o);  // copies scene-set state only (for copies of templates)
  Behaviour& operator=(const Behaviour&) = delete;
  ~Behaviour() override;

  // Hooks, in the order the frame calls them.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(GameObject& /*other*/) {}
  virtual void onTriggerStay(GameObject& /*other*/) {}
  virtual void onTriggerExit(GameObject& /*other*/) {}

  GameObject& gameObject() const { return *gameObject_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& typeName() const;

  // Timed sequences. A started sequence runs its first step inside this call.
  void startSequence(Sequence s);
  void stopAllSequences();
  int runningSequences() const;

 private:
  friend class GameObject;
  friend class Runtime;
  friend class Registry;
  friend struct SequencePromise;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool startQueued_ = false;
  bool destroyed_ = false;
  uint32_t listSlot_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};  // fixed, frame, late lists
  SequencePromise* sequences_ = nullptr;                         // intrusive list of running ones
};

}  // namespace dread
