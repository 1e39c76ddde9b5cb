// Every text and switch trigger, one table row each, written from the design's
// tables rather than from the classes' own rows: the scene sets every field by
// name, a body goes into the volume, and the test checks who fires it, on which
// occasion, what is switched, in which order, and what becomes of the trigger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"

using namespace dread;

namespace {

enum class On { Enter, StayUse };
enum class Who { Player, Any };
enum class After { Stays, GoesAtOnce, GoesAfterWait };

struct Sw {
  const char* field;
  bool active;
};

struct Row {
  const char* cls;
  On on;
  Who who;
  std::vector<Sw> switches;  // in the order the class switches them
  After after;
  const char* waitTime = nullptr;  // as the scene writes it
  double wait = 0.0;               // what that means in seconds
  std::vector<Sw> atEnd = {};      // switched when the wait ends
};

// clang-format off
const std::vector<Row> kSwitchRows = {
  {"NewTrigger",         On::Enter,   Who::Any,    {{"ObjTrigger", true}, {"ObjTrigger2", true}}, After::GoesAtOnce},
  {"New2TriggerSoldier", On::Enter,   Who::Any,    {{"ObjTrigger", false}, {"ObjTrigger2", true}, {"ObjTrigger3", true}}, After::GoesAtOnce},
  {"NewTrigger3",        On::Enter,   Who::Any,    {{"ObjTrigger", true}, {"ObjTrigger2", true}, {"ObjTrigger3", true}}, After::Stays},
  {"NewTrigger2",        On::StayUse, Who::Player, {{"ObjTrigger", false}}, After::Stays},
  {"NewTrigger2a",       On::StayUse, Who::Any,    {{"ObjTrigger", true}, {"ObjTrigger2", false}}, After::Stays},
  {"NewTriggerExp",      On::StayUse, Who::Any,    {{"ObjTrigger", false}, {"ObjTrigger1", true}, {"ObjTrigger2", true}, {"ObjTrigger3", true}, {"ObjTrigger4", true}}, After::Stays},
  {"NewTriggerFinal",    On::StayUse, Who::Any,    {{"ObjTrigger", false}, {"ObjTrigger1", true}, {"ObjTrigger2", true}}, After::Stays},
  {"NewTriggerKey1",     On::StayUse, Who::Any,    {{"ObjTrigger", true}, {"ObjTrigger1", true}}, After::Stays},
  {"NewTriggerSoldier",  On::StayUse, Who::Any,    {{"ObjTrigger", false}, {"ObjTrigger2", true}}, After::Stays},
  {"NewTriggerJerry",    On::Enter,   Who::Player, {{"ObjTriggerT1", true}, {"ObjTriggerT2", true}, {"ObjTriggerT3", true}, {"ObjTriggerT4", true},
                                                    {"ObjTriggerF1", false}, {"ObjTriggerF2", false}, {"ObjTriggerF3", false}}, After::GoesAfterWait, "0.5", 0.5},
  {"NewTriggerLast",     On::Enter,   Who::Player, {{"ObjTriggerT1", true}, {"ObjTriggerT2", true}, {"ObjTriggerT3", true}, {"ObjTriggerT4", true},
                                                    {"ObjTriggerF1", false}, {"ObjTriggerF2", false}}, After::GoesAfterWait, "0.75", 0.75},
  {"NewTriggerPhoto",    On::StayUse, Who::Player, {{"ObjTriggerT1", true}, {"ObjTriggerT2", true}, {"ObjTriggerF1", false}, {"ObjTriggerF2", false}},
                                                   After::GoesAfterWait, "1.25", 1.25},
  {"NewTriggerPhotoEnd", On::StayUse, Who::Player, {{"PhotoTrigger", false}, {"EndTrigger", true}, {"TextObj", true}}, After::GoesAfterWait, "1", 1.0,
                                                   {{"TextObj", false}}},
  {"NewTriggerReplace",  On::Enter,   Who::Player, {{"ObjTrigger", true}, {"ObjTrigger2", false}}, After::GoesAfterWait, "0.5", 0.5},
};

// The text triggers as switch rows of their one text object.
const std::vector<Row> kTextRows = {
  {"NoTimeTextTrigger", On::Enter,   Who::Player, {{"textObject", true}}, After::Stays},
  {"TextTriggerNew1",   On::Enter,   Who::Player, {{"textObject", true}}, After::GoesAfterWait, "2", 2.0},
  {"TextTriggerNew2",   On::StayUse, Who::Player, {{"textObject", true}}, After::Stays,         "2", 2.0, {{"textObject", false}}},
  {"TextTriggerNew3",   On::StayUse, Who::Player, {{"textObject", true}}, After::GoesAfterWait, "2", 2.0, {{"textObject", false}}},
  {"TextTriggerNew3a",  On::Enter,   Who::Any,    {{"textObject", true}}, After::GoesAfterWait, "2", 2.0},
};
// clang-format on

bool isTextTrigger(const Row& r) { return std::string(r.cls).find("Text") != std::string::npos; }

// A scene with the trigger's volume at the origin, the player and a crate (a
// kinematic body without a tag) outside it, and one target per field. Every
// target starts in the state opposite to the one its switch sets, so that each
// switch shows; with `shared`, every field names one object instead.
std::string sceneText(const Row& r, bool shared) {
  std::string s = "objects:\n"
                  "  - name: Player\n    tag: Player\n    position: [0, 1, -10]\n"
                  "    components:\n      - CharacterController: {radius: 0.4, height: 1.8}\n"
                  "  - name: Crate\n    position: [6, 1, -10]\n"
                  "    components:\n      - Rigidbody: {isKinematic: true}\n      - BoxCollider: {size: [0.5, 0.5, 0.5]}\n";
  std::string fields;
  if (shared) {
    s += "  - name: Shared\n";
    for (const Sw& w : r.switches) fields += std::string(fields.empty() ? "" : ", ") + w.field + ": Shared";
  } else {
    for (const Sw& w : r.switches) {
      s += std::string("  - name: ") + w.field + "\n    active: " + (w.active ? "false" : "true") + "\n";
      fields += std::string(fields.empty() ? "" : ", ") + w.field + ": " + w.field;
    }
  }
  if (r.waitTime) fields += std::string(", waitTime: ") + r.waitTime;
  s += "  - name: Trigger\n    components:\n      - BoxCollider: {size: [2, 2, 2], isTrigger: true}\n";
  s += std::string("      - ") + r.cls + ": {" + fields + "}\n";
  return s;
}

struct Level : test::World {
  explicit Level(const std::string& text) {
    load(text, "triggers");
    frames(2);
  }
  bool has(const char* path) { return rt.scene()->find(path) != nullptr; }
  bool active(const char* path) { return at(path).activeSelf(); }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  void into(const char* body) { at(body).setPosition({0.0f, 0.5f, 0.0f}); }
};

const char* bodyThatFires(const Row& r) { return r.who == Who::Player ? "Player" : "Crate"; }

// Whether every target shows the row's switches (or none of them).
void expectSwitched(Level& l, const Row& r, bool fired, const char* when) {
  for (const Sw& w : r.switches)
    EXPECT_EQ(l.active(w.field), fired ? w.active : !w.active) << r.cls << " " << w.field << " " << when;
}

void checkRow(const Row& r) {
  SCOPED_TRACE(r.cls);
  {
    // The occasion alone, without the right body or the button, fires nothing.
    Level l(sceneText(r, false));
    if (r.who == Who::Player) {
      l.into("Crate");
      if (r.on == On::StayUse) l.rt.input().hold("Use");
      l.seconds(0.5);
      expectSwitched(l, r, false, "with only a crate inside");
      l.at("Crate").setPosition({6, 1, -10});
      l.rt.input().release("Use");
      l.seconds(0.2);
    }
    l.into(bodyThatFires(r));
    if (r.on == On::StayUse) {
      l.seconds(0.5);
      expectSwitched(l, r, false, "inside without the use button");
      l.rt.input().hold("Use");
    }
    // The first physics step that sees it fires.
    l.frames(2);
    expectSwitched(l, r, true, "after firing");
    l.rt.input().release("Use");
    switch (r.after) {
      case After::GoesAtOnce:
        EXPECT_FALSE(l.has("Trigger"));
        break;
      case After::Stays:
        l.seconds(r.wait + 0.5);
        EXPECT_TRUE(l.has("Trigger"));
        for (const Sw& w : r.atEnd) EXPECT_EQ(l.active(w.field), w.active) << "at the end of the wait";
        break;
      case After::GoesAfterWait:
        l.seconds(r.wait - 0.1);
        EXPECT_TRUE(l.has("Trigger")) << "before waitTime";
        l.seconds(0.2);
        EXPECT_FALSE(l.has("Trigger")) << "after waitTime";
        for (const Sw& w : r.atEnd) EXPECT_FALSE(l.has(w.field) && l.active(w.field) != w.active);
        break;
    }
  }
  if (r.switches.size() > 1) {
    // One object in every field ends as the last switch leaves it.
    Level l(sceneText(r, true));
    l.into(bodyThatFires(r));
    if (r.on == On::StayUse) l.rt.input().hold("Use");
    l.frames(3);
    EXPECT_EQ(l.active("Shared"), r.switches.back().active) << "switched in field order";
  }
}

TEST(SwitchTriggers, EveryMemberFiresSwitchesAndEndsAsItsRowSays) {
  for (const Row& r : kSwitchRows) checkRow(r);
}

TEST(TextTriggers, EveryMemberFiresShowsAndEndsAsItsRowSays) {
  for (const Row& r : kTextRows) {
    ASSERT_TRUE(isTextTrigger(r));
    checkRow(r);
  }
}

}  // namespace
