#pragma once
// The text triggers: a volume that shows one text object when the player (or
// any body) walks in, or stands in it holding the use button, and hides or
// removes it after waitTime whole seconds. What each class does is its row in
// text_triggers.cpp.
#include <cstdint>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread::game {

class NoTimeTextTrigger : public Behaviour {
 public:
  void start() override;
  void onTriggerEnter(GameObject& other) override;

  Ref<GameObject> textObject;
};

class TextTriggerNew1 : public Behaviour {
 public:
  void start() override;
  void onTriggerEnter(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> textObject;
  int32_t waitTime = 0;
};

class TextTriggerNew2 : public Behaviour {
 public:
  void start() override;
  void onTriggerStay(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> textObject;
  int32_t waitTime = 0;
};

class TextTriggerNew3 : public Behaviour {
 public:
  void start() override;
  void onTriggerStay(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> textObject;
  int32_t waitTime = 0;
};

class TextTriggerNew3a : public Behaviour {
 public:
  void start() override;
  void onTriggerEnter(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> textObject;
  int32_t waitTime = 0;
};

}  // namespace dread::game
