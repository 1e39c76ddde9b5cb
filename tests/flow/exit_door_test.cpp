// The exit door's end check runs at the end of every use, also a use that
// finds nothing left to use: once all three items are used, any later use
// switches the end object on again, whatever the player carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/end_door.hpp"
#include "host/audio.hpp"
#include "host/fps/player_controller.hpp"
#include "host/physics.hpp"
#include "host/render.hpp"
#include "host/runtime.hpp"
#include "host/scene.hpp"
#include "host/store.hpp"

using namespace dread;

namespace {

struct CarryCase {
  const char* what;
  bool hammer, battery, key;
};

class ExitDoorAllUsed : public testing::TestWithParam<CarryCase> {};

TEST_P(ExitDoorAllUsed, ALaterUseSwitchesTheEndOnAgain) {
  const CarryCase& c = GetParam();
  Content content;
  Store store{":memory:"};
  Runtime rt{content, store};
  std::vector<std::string> sounds;
  rt.timeline.addSink([&sounds](const TimelineEvent& e) {
    if (e.kind == "sound") sounds.push_back(e.subject + " " + e.detail);
  });
  auto s = std::make_unique<Scene>("exit", 0);
  GameObject& player = s->createObject("Player");
  auto& controller = player.add<PlayerController>();
  controller.setEnabled(false);  // no fade screen here
  controller.hasHammer = c.hammer;
  controller.hasBattery = c.battery;
  controller.hasKey = c.key;
  GameObject& doorObject = s->createObject("Door");
  doorObject.add<AudioSource>();
  auto& door = doorObject.add<EndDoor>();
  door.player = &controller;
  GameObject& board1 = s->createObject("Board1", &doorObject);
  GameObject& board2 = s->createObject("Board2", &doorObject);
  door.board1 = &board1;
  door.board2 = &board2;
  door.sphere1 = &s->createObject("Light1", &doorObject).add<MeshRenderer>();
  door.sphere2 = &s->createObject("Light2", &doorObject).add<MeshRenderer>();
  GameObject& batteries = s->createObject("Batteries", &doorObject);
  batteries.SetActive(false);
  door.batteries = &batteries;
  GameObject& end = s->createObject("LevelEnd");
  end.SetActive(false);
  door.EndLevel = &end;
  door.text1 = &s->createObject("Text1");
  door.text2 = &s->createObject("Text2");
  door.hammerUsed = door.batteryUsed = door.keyUsed = true;
  rt.startScene(std::move(s));

  door.PickUpItem();
  EXPECT_TRUE(end.activeSelf()) << c.what;
  EXPECT_EQ(board1.get<Rigidbody>(), nullptr) << c.what << ": no item step ran";
  EXPECT_EQ(board2.get<Rigidbody>(), nullptr) << c.what;
  EXPECT_FALSE(batteries.activeSelf()) << c.what;
  EXPECT_TRUE(sounds.empty()) << c.what;

  end.SetActive(false);  // something else of the scene switched it off
  door.PickUpItem();
  EXPECT_TRUE(end.activeSelf()) << c.what << ": and again at the next use";
}

INSTANTIATE_TEST_SUITE_P(Table, ExitDoorAllUsed,
                         testing::Values(CarryCase{"carrying nothing", false, false, false},
                                         CarryCase{"carrying all three", true, true, true}),
                         [](const auto& p) { return std::string(p.param.hammer ? "AllThree" : "Nothing"); });

}  // namespace
