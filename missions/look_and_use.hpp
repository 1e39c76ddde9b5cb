#pragma once
// The look-and-use objectives: on the player's view, they take a tagged object
// that the player looks at from close by while holding the use button. The tag
// and sound field of each class are in its row in look_and_use.cpp.
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/event.hpp"
#include "host/core/handle.hpp"

namespace dread::game {

class FuseRaycast : public dread::Behaviour {
 public:
  void update() override;

  dread::Event onDie;
  const dread::AudioClip* fuseSound = nullptr;
  bool looking = false;
  dread::Ref<dread::GameObject> handIconObject;
};

class MissionRaycast : public dread::Behaviour {
 public:
  void update() override;

  dread::Event onDie;
  const dread::AudioClip* objSound = nullptr;
  bool looking = false;
  dread::Ref<dread::GameObject> handIconObject;
};

class ObjectiveScript : public dread::Behaviour {
 public:
  void update() override;

  dread::Event onDie;
  const dread::AudioClip* objSound = nullptr;
  bool looking = false;
  dread::Ref<dread::GameObject> handIconObject;
};

}  // namespace dread::game
