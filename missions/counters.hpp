/*
 * Declares behaviours of one shape that differ in names and in the objects they switch. start must
 * run before the increments that are to count, because it zeroes the static counter and fetches
 * the label that update writes to. update also overwrites the int32_t field with the number of
 * tagged objects left and, at 0, switches the Ref objects, directly or through the method that
 * returns a Sequence.
 */
#pragma once
// The mission counters: one behaviour per counting mission, on a label of the
// heads-up display. The label shows the class-wide count that scene events
// raise; the mission is complete while no active object bears the class's tag.
// What each class counts and switches is in its row in counters.cpp.
#include <cstdint>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"
#include "host/services.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

class AmmoMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  // update does not call this: a collected object raises the label only if something else invokes
  // it.
  void SaveCivilian();

  // Overwritten each frame with the number of tagged objects left; the label does not show it.
  int32_t briefcase = 0;
  // At completion the first two go on and ObjTrigger1 goes off.
  dread::Ref<dread::GameObject> ObjTrigger, ObjTriggerA, ObjTrigger1;
  // Taken from the behaviour's own object in start, so that object must carry a Text.
  dread::Ref<dread::Text> text;
  // One count for all instances; each start sets it to 0.
  static dread::RunStatic<int32_t> ammoCount;
};

class BombMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void GetThoseBombs();
  // Started by update in each frame that finds no tagged object; after 1 second it switches Obj1
  // on and destroys the object.
  dread::Sequence BombsCollected();

  int32_t fuse = 0;
  dread::Ref<dread::GameObject> Obj1;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> bombCount;
};

class BossKillMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void CountingKills();

  int32_t enemy = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> killCount;
};

class BriefcaseMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void SaveCivilian();

  int32_t briefcase = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> briefcaseCount;
};

class CivilianSaveMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void SaveCivilian();

  int32_t civilian = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> saveCount;
};

class DefuseBombMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void SaveCivilian();

  int32_t bomb = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> bombCount;
};

class DefuseBombMission2 : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void SaveCivilian();

  int32_t bomb = 0;
  dread::Ref<dread::GameObject> ObjTrigger, ObjTrigger1, ObjTrigger2;
  dread::Ref<dread::Text> text;
  // Separate from DefuseBombMission's counter of the same name.
  static dread::RunStatic<int32_t> bombCount;
};

class EnemyKillMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void CountingKills();

  int32_t enemy = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> killCount;
};

class FoodMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void SaveCivilian();

  int32_t briefcase = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> foodCount;
};

class FuseMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void GetThoseFuses();
  // After 3 seconds switches textObj and Obj1 off and Obj2 on, then destroys the object.
  dread::Sequence FusesCollected();

  int32_t fuse = 0;
  dread::Ref<dread::GameObject> textObj, Obj1, Obj2;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> fuseCount;
};

class GasMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void SaveCivilian();

  int32_t briefcase = 0;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> gasCount;
};

class HeartKillMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void CountingKills();

  int32_t enemy = 0;
  // Completion switches the first two on and the last two off, without a wait.
  dread::Ref<dread::GameObject> ObjTrigger, ObjTrigger1, ObjTrigger2, ObjTrigger3;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> killCount;
};

class JerryMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void GetThoseBombs();
  dread::Sequence BombsCollected();

  int32_t fuse = 0;
  // One second after completion the ObjT objects go on and the ObjF objects off.
  dread::Ref<dread::GameObject> ObjT1, ObjT2, ObjT3, ObjF1, ObjF2;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> bombCount;
};

class MissionCanvas : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void GetObjItems();
  // Unlike the other sequences it leaves the object alive, so update keeps starting new ones while
  // nothing is left.
  dread::Sequence ObjCompleted();

  int32_t obj = 0;
  dread::Ref<dread::GameObject> true_1, true_2, true_3, false_1, false_2, false_3;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> objCount;
};

class PageMission : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  void PagePickup();

  int32_t page = 0;
  // At completion ObjTrigger2 and ObjTrigger3 go off, the other three on.
  dread::Ref<dread::GameObject> ObjTrigger, ObjTrigger1, ObjTrigger2, ObjTrigger3, ObjTrigger4;
  dread::Ref<dread::Text> text;
  static dread::RunStatic<int32_t> pageCount;
};

}  // namespace dread::game
