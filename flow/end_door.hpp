#pragma once
// The exit door that takes three items, one per use and in this order: the
// hammer knocks the boards off, the battery powers the lights, the key unlocks
// it. When all three are used the level's end object comes on.
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {

class GameObject;
class Material;
class PlayerController;
class Renderer;

}  // namespace dread

namespace dread::game {

class EndDoor : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;
  void onTriggerExit(GameObject& other) override;
  void PickUpItem();
  void checkEnd();

  Ref<PlayerController> player;  // whose item flags are read
  Ref<GameObject> board1;
  Ref<GameObject> board2;
  Ref<Renderer> sphere1;
  Ref<Renderer> sphere2;
  Material* lightButtonGreen = nullptr;
  Ref<GameObject> batteries;
  const AudioClip* keyUse = nullptr;
  Ref<GameObject> EndLevel;
  Ref<GameObject> text1;  // hint for a player who carries no item
  Ref<GameObject> text2;  // hint for a player who carries at least one
  bool hammerUsed = false;
  bool batteryUsed = false;
  bool keyUsed = false;
};

}  // namespace dread::game
