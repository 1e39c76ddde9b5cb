#pragma once
// The first-person framework's player controller, as far as the game uses it:
// the fade calls, hit points and death, the key ring, the item flags and slow
// motion, walking with the character mover and the use action.
#include <string>
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/fps/damage.hpp"

namespace dread {

class GameObject;
class CharacterController;
class Text;

class PlayerController : public Behaviour, public Damageable {
 public:
  void start() override;
  // Walking by the "Horizontal" and "Vertical" axes, then the use action.
  void update() override;
  // Climbing: inside an enabled EdgeClimb volume with "Use" or forward held.
  void onTriggerStay(GameObject& other) override;
  void endSlowMotionIfDue();
  void showHitPoints();

  // The walking component's capsule body volume: the character mover on the
  // player's object (null if it has none).
  CharacterController* bodyCapsule() const;
  // A press of "Use": a ray from `view` along its forward, `useDistance` long;
  // on a volume whose object is tagged "Usable", PickUpItem and then
  // ActivateObject are called by name, with the player's object, on every
  // behaviour of that object and of its parents that has them.
  void UseAction();

  // Hit points and death. A hit takes its damage off the hit points and
  // remembers its attacker; at 0 the player dies (once).
  void ApplyDamage(float damage);
  void ApplyDamage(const Hit& hit) override;
  void Die();
  // The controller's own restart: time back to normal, then a fade out.
  void RestartLevel();

  // Key ring: exact, case-sensitive names; adding a held name changes nothing.
  bool HasKey(const std::string& name) const;
  void AddKey(const std::string& name);

  // Slow motion for `seconds` of unscaled time.
  void SlowMotion(float seconds);

  Ref<GameObject> levelLoadFadeObj;  // the fade screen object
  float hitPoints = 100.0f;
  float maximumHitPoints = 100.0f;
  bool dead = false;
  Ref<GameObject> lastAttacker;  // state: who dealt the last hit
  Ref<Text> hitPointsLabel;      // shows the hit points, whole, when set
  bool hasHammer = false;
  bool hasBattery = false;
  bool hasKey = false;
  std::vector<std::string> keys;
  float slowMotionScale = 0.35f;
  bool slowMotionActive = false;
  double slowMotionEnd = 0.0;  // unscaled time

  Ref<GameObject> view;     // the eye: the use ray starts here, along its forward
  float walkSpeed = 4.0f;   // units per second at full axis
  float useDistance = 2.5f;
  float gravity = 9.81f;    // units per second squared while off the ground
  float verticalSpeed = 0.0f;
  double lastClimbTime = -1.0;  // game time of the last physics step that climbed
};

}  // namespace dread
