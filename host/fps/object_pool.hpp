#pragma once
// The framework's single shared object pool: short-lived objects (impact marks)
// are copied once and then handed out again instead of being made and destroyed
// for every shot. One pool per scene; a returned object waits under the pool's
// object, inactive.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {

class GameObject;

class ObjectPool : public Behaviour {
 public:
  void awake() override;
  // The scene's pool, or null when the scene has none.
  static ObjectPool* instance();

  // An active copy of `original` at the given pose under `parent` (null: top
  // level), reusing a returned copy of the same original when there is one.
  GameObject& Spawn(const GameObject& original, glm::vec3 position, glm::quat rotation,
                    GameObject* parent = nullptr);
  // Takes an object back: it moves under the pool's object and is deactivated.
  void Return(GameObject& o);

  int32_t spawned = 0;  // copies made (not reuses), for checks
  int32_t reused = 0;

 private:
  struct Entry {
    Ref<GameObject> object;
    Handle original;
  };
  std::vector<Entry> entries_;
};

}  // namespace dread
