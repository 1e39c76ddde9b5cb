// The exit door: its end check runs at the end of every use, also a use that
// finds nothing left to use, so once all three items are used any later use
// switches the end object on again; and the hint shown on entry follows each
// item the player carries, one as well as another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/end_door.hpp"
#include "host/platform/audio.hpp"
#include "host/fps/player_controller.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "tests/support/param_names.hpp"

using namespace dread;
using namespace dread::game;

namespace {

// Builds a small scene in code around an EndDoor and checks what one use and one entry leave
// behind. ExitRig wires the door to objects it watches, sets the carried items from a CarryCase
// and starts the scene; a test then calls the door's methods directly and reads the active flags
// of the objects. The use test sets the door's own used flags after the start, while the hint test
// leaves them alone and varies only what the player carries.
struct CarryCase {
  const char* what;
  bool hammer, battery, key;
};
// GoogleTest finds this by argument lookup and prints the case's label on a failure instead of the
// raw bytes of the struct.
void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.what; }

class ExitDoorAllUsed : public testing::TestWithParam<CarryCase> {};

// A door with everything wired and a player who carries what the case says.
struct ExitRig : test::World {
  std::vector<std::string> sounds;
  GameObject* player = nullptr;
  EndDoor* door = nullptr;
  GameObject* board1 = nullptr;
  GameObject* board2 = nullptr;
  GameObject* batteries = nullptr;
  GameObject* end = nullptr;
  GameObject* text1 = nullptr;
  GameObject* text2 = nullptr;
  explicit ExitRig(const CarryCase& c) {
    // The sink captures this, so a rig has to stay where it was built. It is added before the
    // scene exists, so sounds made while the scene starts are kept too.
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "sound") sounds.push_back(e.subject + " " + e.detail);
    });
    Scene* s = &newScene("exit");
    player = &s->createObject("Player");
    player->setTag("Player");
    auto& controller = player->add<PlayerController>();
    controller.setEnabled(false);  // no fade screen here
    controller.hasHammer = c.hammer;
    controller.hasBattery = c.battery;
    controller.hasKey = c.key;
    GameObject& doorObject = s->createObject("Door");
    doorObject.add<AudioSource>();
    door = &doorObject.add<EndDoor>();
    // The door holds the controller component, while the rig's player is the tagged object that
    // onTriggerEnter and onTriggerExit are given.
    door->player = &controller;
    board1 = &s->createObject("Board1", &doorObject);
    board2 = &s->createObject("Board2", &doorObject);
    door->board1 = board1;
    door->board2 = board2;
    door->sphere1 = &s->createObject("Light1", &doorObject).add<MeshRenderer>();
    door->sphere2 = &s->createObject("Light2", &doorObject).add<MeshRenderer>();
    batteries = &s->createObject("Batteries", &doorObject);
    // Off from the start, so a test that finds it active knows that the door switched it on.
    batteries->SetActive(false);
    door->batteries = batteries;
    end = &s->createObject("LevelEnd");
    end->SetActive(false);
    door->EndLevel = end;
    text1 = &s->createObject("Text1");
    text1->SetActive(false);
    text2 = &s->createObject("Text2");
    text2->SetActive(false);
    door->text1 = text1;
    door->text2 = text2;
    // Comes last, so that the scene starts with every reference of the door set and the carried
    // items in place.
    start();
  }
};

TEST_P(ExitDoorAllUsed, ALaterUseSwitchesTheEndOnAgain) {
  const CarryCase& c = GetParam();
  ExitRig r(c);
  // With all three flags set, what the player carries must no longer matter: both rows, nothing
  // and all three, expect the same result.
  r.door->hammerUsed = r.door->batteryUsed = r.door->keyUsed = true;

  r.door->PickUpItem();
  EXPECT_TRUE(r.end->activeSelf()) << c.what;
  // The rig gives the boards no Rigidbody, so one found here could only have been added since.
  EXPECT_EQ(r.board1->get<Rigidbody>(), nullptr) << c.what << ": no item step ran";
  EXPECT_EQ(r.board2->get<Rigidbody>(), nullptr) << c.what;
  EXPECT_FALSE(r.batteries->activeSelf()) << c.what;
  EXPECT_TRUE(r.sounds.empty()) << c.what;

  // Without this reset the second check would pass on the state left by the first use.
  r.end->SetActive(false);  // something else of the scene switched it off
  r.door->PickUpItem();
  EXPECT_TRUE(r.end->activeSelf()) << c.what << ": and again at the next use";
}

// The hammer flag alone tells these two rows apart. GoogleTest needs unique names without spaces,
// so the labels can't serve, and a further row would need a wider rule.
INSTANTIATE_TEST_SUITE_P(Table, ExitDoorAllUsed,
                         testing::Values(CarryCase{"carrying nothing", false, false, false},
                                         CarryCase{"carrying all three", true, true, true}),
                         [](const auto& p) { return std::string(p.param.hammer ? "AllThree" : "Nothing"); });

// The two texts exclude each other: text1 is expected when nothing is carried, text2 as soon as
// one item is. The key alone, for example, gives false and true.
struct HintCase {
  CarryCase carries;
  bool text1, text2;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << "carrying " << c.carries.what; }

class ExitDoorHint : public testing::TestWithParam<HintCase> {};

TEST_P(ExitDoorHint, EachItemCountsOnEntry) {
  const HintCase& c = GetParam();
  ExitRig r(c.carries);
  r.door->onTriggerEnter(*r.player);
  EXPECT_EQ(r.text1->activeSelf(), c.text1) << c.carries.what;
  EXPECT_EQ(r.text2->activeSelf(), c.text2) << c.carries.what;
  // Both texts are checked after the exit, though only one was on, so the same lines serve every
  // row.
  r.door->onTriggerExit(*r.player);
  EXPECT_FALSE(r.text1->activeSelf()) << c.carries.what;
  EXPECT_FALSE(r.text2->activeSelf()) << c.carries.what;
}

// Each item has a row of its own, so a door that looked at the hammer alone would fail the Battery
// and Key rows. The labels double as test names and must stay single words.
INSTANTIATE_TEST_SUITE_P(Table, ExitDoorHint,
                         testing::Values(HintCase{{"Nothing", false, false, false}, true, false},
                                         HintCase{{"Hammer", true, false, false}, false, true},
                                         HintCase{{"Battery", false, true, false}, false, true},
                                         HintCase{{"Key", false, false, true}, false, true}),
                         [](const auto& p) { return std::string(p.param.carries.what); });

}  // namespace
