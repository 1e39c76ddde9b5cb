#pragma once
// The first-person framework's player controller, as far as the game uses it:
// the fade calls, hit points and death, the key ring, the item flags and slow
// motion. Walking and the use action come with the rest of the framework.
#include <string>
#include <vector>

#include "host/behaviour.hpp"
#include "host/handle.hpp"

namespace dread {

class GameObject;

class PlayerController : public Behaviour {
 public:
  void start() override;

  // Hit points and death
  void ApplyDamage(float damage);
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
  bool hasHammer = false;
  bool hasBattery = false;
  bool hasKey = false;
  std::vector<std::string> keys;
  float slowMotionScale = 0.35f;
};

}  // namespace dread
