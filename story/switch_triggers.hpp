/*
 * Declares one class per trigger, with the hook bodies, registrations and waits supplied by macros
 * in switch_triggers.cpp. The overridden hook sets when a class can fire: onTriggerEnter at an
 * entry, onTriggerStay repeatedly during a stay. A class that has WaitForSec and waitTime starts
 * that sequence when it fires, and the sequence ends by destroying the trigger's object.
 */
#pragma once
// The switch triggers: a volume that activates some scene objects and
// deactivates others when a body walks in, or stands in it while the use
// button is held; some then destroy their own object, at once or after
// WaitForSec. What each class does is its row in switch_triggers.cpp.
#include <cstdint>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread::game {

class NewTrigger : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger2;
};

class New2TriggerSoldier : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger2, ObjTrigger3;
};

// Only the player sets this one off; the other hold-to-use triggers without a wait accept any
// body.
class NewTrigger2 : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;

  Ref<GameObject> ObjTrigger;
};

class NewTrigger2a : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger2;
};

// Keeps its object after firing, unlike NewTrigger, so it acts again at each entry.
class NewTrigger3 : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger2, ObjTrigger3;
};

class NewTriggerExp : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger1, ObjTrigger2, ObjTrigger3, ObjTrigger4;
};

class NewTriggerFinal : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger1, ObjTrigger2;
};

class NewTriggerJerry : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> ObjTriggerT1, ObjTriggerT2, ObjTriggerT3, ObjTriggerT4, ObjTriggerF1, ObjTriggerF2, ObjTriggerF3;
  // Seconds from the firing to the destruction of the trigger's object.
  float waitTime = 0.0f;
};

class NewTriggerKey1 : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger1;
};

class NewTriggerLast : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> ObjTriggerT1, ObjTriggerT2, ObjTriggerT3, ObjTriggerT4, ObjTriggerF1, ObjTriggerF2;
  float waitTime = 0.0f;
};

class NewTriggerPhoto : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> ObjTriggerT1, ObjTriggerT2, ObjTriggerF1, ObjTriggerF2;
  float waitTime = 0.0f;
};

class NewTriggerPhotoEnd : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;
  Sequence WaitForSec();

  // TextObj is switched twice, on at the firing and off after waitTime; the trigger leaves the
  // other two in their new state when it goes.
  Ref<GameObject> PhotoTrigger, EndTrigger, TextObj;
  int32_t waitTime = 0;  // whole seconds
};

class NewTriggerReplace : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> ObjTrigger, ObjTrigger2;
  float waitTime = 0.0f;
};

// Works the opposite way to NewTrigger2a: ObjTrigger goes off and ObjTrigger2 on.
class NewTriggerSoldier : public Behaviour {
 public:
  void onTriggerStay(GameObject& other) override;

  Ref<GameObject> ObjTrigger, ObjTrigger2;
};

}  // namespace dread::game
