/*
 * Declares ten item behaviours that share one shape, so that the templates in taking.hpp can work
 * on any of them. Those templates reach m_Collider, onDie and waitForAnim by name, and the Item
 * concept checks their exact types, so renaming one stops the class from compiling. The sound
 * field is reached through the class's row instead, which is why its name varies.
 */
#pragma once
// The collectible mission items: scene objects with a trigger volume that the
// player takes; each raises onDie and is destroyed after its wait. What each
// class reacts to and how long it stays is in its row in items.cpp.
#include "host/platform/animation.hpp"
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/event.hpp"
#include "host/core/handle.hpp"
#include "host/platform/physics.hpp"
#include "host/core/sequence.hpp"

namespace dread::game {

class AmmoCollect : public dread::Behaviour {
 public:
  void start() override;
  // Called repeatedly while a body remains inside, so a take must switch the volume off or the
  // next call would take the item again.
  void onTriggerStay(dread::GameObject& other) override;
  // Started by the take, not by start(); it suspends for the row's wait and then destroys the
  // whole object, this behaviour included.
  dread::Sequence waitForAnim();

  // Raised as the last step of a take, when the collider is already disabled and the wait has
  // begun.
  dread::Event onDie;
  // Null until assigned; a take passes it through requireClip together with the field's name.
  const dread::AudioClip* ammoSound = nullptr;
  // Filled by start() from the same object and registered as state, not as a field. The take
  // dereferences it, so start() has to run before the trigger hook.
  dread::Ref<dread::Collider> m_Collider;
};

class BombDefuse : public dread::Behaviour {
 public:
  void start() override;
  // Reacts on entry where the other items use onTriggerStay; the name must match the hook given to
  // MISSION_ITEM.
  void onTriggerEnter(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* bombSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class BriefcaseCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* briefcaseSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class FoodCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* foodSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class FuseCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* fuseSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class GasCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* gasSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class MissionCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* ammoSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class PageCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* PageSound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class TeddyCollect : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* teddySound = nullptr;
  dread::Ref<dread::Collider> m_Collider;
};

class SaveCivilian : public dread::Behaviour {
 public:
  void start() override;
  void onTriggerStay(dread::GameObject& other) override;
  dread::Sequence waitForAnim();

  dread::Event onDie;
  const dread::AudioClip* saveSound = nullptr;
  // Overwritten in start() with the Animator found on this object, so a value assigned earlier
  // does not last.
  dread::Ref<dread::Animator> animator;
  dread::Ref<dread::Collider> m_Collider;
};

}  // namespace dread::game
