// Members named once: what a row or a registration names is the member itself,
// and a family registers its members in their declaration order.
#include <gtest/gtest.h>

#include <string>

#include "host/core/family.hpp"
#include "host/core/registry.hpp"

using namespace dread;

namespace {

// Registers a small Lamp class through DREAD_NAMED and checks that the names, pointers and order
// given there arrive unchanged in the registry. The tests fetch a TypeInfo by its registered name,
// flatten its fields or operations into one string to compare, and call operations on a local
// Lamp. The last test applies the same two string comparisons to a table of mission and level
// behaviours, so changing the order or the settable state of a registered member there shows up as
// a failed row.
struct Base : Behaviour {
  int32_t inherited = 0;
};
struct Lamp : Base {
  void Toggle() { toggles += 1; }
  void SetLevel(float v) { level = v; }
  Ref<GameObject> a, b, c;
  float level = 0.0f;
  int32_t toggles = 0;
};

// The order of this chain is what the tests read back: two fields and then a state give "level
// inherited toggles*". The member inherited is declared in Base, yet it is named through Self like
// the others.
DREAD_REGISTER_AS(Lamp, "TestFamilyLamp") {
  r.fields(DREAD_NAMED(Self, level), DREAD_NAMED(Self, inherited))
      .states(DREAD_NAMED(Self, toggles))
      .ops(DREAD_NAMED(Self, Toggle), DREAD_NAMED(Self, SetLevel));
}

// Joins the names with single spaces and puts * after a field that cannot be set, so one
// comparison covers names, order and settability. A type with no fields gives an empty string.
std::string allFields(const TypeInfo& t) {
  std::string s;
  for (const auto& f : t.fields.fields) s += (s.empty() ? "" : " ") + f.name + (f.settable ? "" : "*");
  return s;
}

TEST(Family, NamedMemberCarriesItsOwnNameAndPointer) {
  constexpr auto m = DREAD_NAMED(Lamp, level);
  EXPECT_STREQ(m.name, "level");
  Lamp l;
  // The pointer is a pointer to member and needs an object to act on, so the write through it has
  // to appear in l.level.
  l.*m.ptr = 2.5f;
  EXPECT_EQ(l.level, 2.5f);
  // A member declared by a base is still a member of the derived class.
  const Member<Lamp, int32_t> inh = DREAD_NAMED(Lamp, inherited);
  l.*inh.ptr = 7;
  EXPECT_EQ(l.inherited, 7);
}

TEST(Family, RegistrationThroughNamedMembers) {
  const TypeInfo* t = Registry::get().find("TestFamilyLamp");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(allFields(*t), "level inherited toggles*");
  // The lookup also takes the kind of argument, so these lines check each operation's signature as
  // well as its name.
  ASSERT_NE(t->op("Toggle", ArgKind::None), nullptr);
  ASSERT_NE(t->op("SetLevel", ArgKind::Float), nullptr);
  Lamp l;
  t->op("Toggle")->call(l, OpArg{});
  OpArg arg;
  arg.f = 0.25f;
  t->op("SetLevel")->call(l, arg);
  EXPECT_EQ(l.toggles, 1);
  EXPECT_EQ(l.level, 0.25f);
}

TEST(Family, SwitchedFieldsOnceEachInFirstNamedOrder) {
  const std::vector<Switch<Lamp>> atOnce{on(DREAD_NAMED(Lamp, a))};
  const std::vector<Switch<Lamp>> later{off(DREAD_NAMED(Lamp, a)), off(DREAD_NAMED(Lamp, b)),
                                        on(DREAD_NAMED(Lamp, c)), on(DREAD_NAMED(Lamp, b))};
  std::string names;
  // Traced through: a comes from atOnce and its later off adds nothing, b comes from its off, c
  // from its on, and the last on of b is a repeat, which leaves "abc".
  for (const auto& m : switchedFields<Lamp>({&atOnce, &later})) names += m.name;
  EXPECT_EQ(names, "abc");
}

// The families' registered fields (state marked *) and operations, as scene
// files, scenario checks and messages list them: declaration order.
struct Registered {
  const char* type;
  const char* fields;
  const char* ops;
};

std::string allOps(const TypeInfo& t) {
  std::string s;
  for (const auto& o : t.ops) s += (s.empty() ? "" : " ") + o.name;
  return s;
}

TEST(Family, FamiliesRegisterTheirMembersInDeclarationOrder) {
  const Registered cases[] = {
      {"AmmoMission", "briefcase* ObjTrigger ObjTriggerA ObjTrigger1 text*", "SaveCivilian"},
      {"BombMission", "fuse* Obj1 text*", "GetThoseBombs"},
      {"FuseMission", "fuse* textObj Obj1 Obj2 text*", "GetThoseFuses"},
      {"JerryMission", "fuse* ObjT1 ObjT2 ObjT3 ObjF1 ObjF2 text*", "GetThoseBombs"},
      {"MissionCanvas", "obj* true_1 true_2 true_3 false_1 false_2 false_3 text*", "GetObjItems"},
      {"PageMission", "page* ObjTrigger ObjTrigger1 ObjTrigger2 ObjTrigger3 ObjTrigger4 text*", "PagePickup"},
      {"PageCollect", "onDie PageSound m_Collider*", ""},
      {"SaveCivilian", "onDie saveSound animator m_Collider*", ""},
      {"DefendTruckTimer", "timeLeft countdownText ObjTrigger TextObj", ""},
      {"TimeBasedMission", "timeLeft countdownText ObjTrigger TextObj", ""},
      {"SurviveMission", "timePassed countdownText ObjTrigger TextObj", ""},
      {"MissionRaycast", "onDie objSound looking* handIconObject", ""},
      {"ButtonSettings", "releasedLevel nextLevel", "ButtonNextLevel ButtonMenu"},
      {"ButtonSettings2", "releasedLevel2 nextLevel2", "ButtonNextLevel2 ButtonMenu2"},
      {"EndAutoUnlockLevel", "releasedLevel nextLevel animator", "FadeToLevel OnFadeComplete ButtonMenu"},
      {"EndUnlockLevelNew", "nextLevel animator", "FadeToLevel OnFadeComplete"},
      {"LevelEndNextMM", "LevelSound releasedLevel nextLevel", "NextMission StartNewLevel RestartLevel mainMenu"},
      {"LevelEndNextMM1", "LevelSound releasedLevel1 nextLevel1", "NextMission1 StartNewLevel1 mainMenu ButtonMenu1"},
      {"LevelManagerUnlocked1", "LevelNew Image1", "Levelunlocked1 Levellocked1 LevelSelect1"},
      {"LoadZoviMapExplore", "", "Levelunlocked LevelSelect"},
  };
  for (const auto& c : cases) {
    const TypeInfo* t = Registry::get().find(c.type);
    // An unregistered type ends the whole test here because t is dereferenced next, while a wrong
    // list fails only its own row.
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(allFields(*t), c.fields) << c.type;
    EXPECT_EQ(allOps(*t), c.ops) << c.type;
  }
}

}  // namespace
