// The use icon zone hides its icon when it goes while showing it: destroyed,
// switched off, or with the whole scene (which must not disturb the unload).
#include <gtest/gtest.h>

#include <memory>

#include "host/core/scene.hpp"
#include "host/platform/physics.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"
#include "story/show_use_icon.hpp"

using namespace dread;
using dread::game::ShowUseIcon;

namespace {

struct Zone : test::World {
  GameObject *icon = nullptr, *zone = nullptr, *player = nullptr;
  ShowUseIcon* show = nullptr;
  Zone() {
    Scene* s = &newScene("zone");
    icon = &s->createObject("Icon");
    zone = &s->createObject("Zone");
    zone->add<BoxCollider>().isTrigger = true;
    show = &zone->add<ShowUseIcon>();
    show->handIconObject = icon;
    player = &s->createObject("Player");
    player->setTag("Player");
    // Ten units out along z, so the frame run by the constructor passes with the player outside
    // the zone.
    player->setPosition({0, 0, 10});
    player->add<CharacterController>();
    start();
    frame();
  }
  void walkIn() {
    player->setPosition({0, 0, 0});
    // A frame of 1/60 s is shorter than a physics step of 0.02 s, so one frame may see no step;
    // three cover 0.05 s, enough for at least two.
    for (int i = 0; i < 3; ++i) rt.frame();
  }
};

TEST(ShowUseIcon, HiddenWhenTheZoneGoesWhileShowing) {
  {
    Zone z;
    EXPECT_FALSE(z.icon->activeSelf());
    z.walkIn();
    EXPECT_TRUE(z.icon->activeSelf());
    z.rt.destroy(*z.zone);
    z.rt.frame();
    EXPECT_FALSE(z.icon->activeSelf()) << "destroyed";
  }
  {
    Zone z;
    z.walkIn();
    z.show->setEnabled(false);
    // No frame runs in between, so the icon must be hidden within the setEnabled call itself.
    EXPECT_FALSE(z.icon->activeSelf()) << "switched off";
  }
  {
    Zone z;
    z.walkIn();
    z.rt.startScene(std::make_unique<Scene>("next", 1));
    z.rt.frame();
    // The icon belonged to the replaced scene, so its pointer is not read here; the check is that
    // the change completes.
    EXPECT_EQ(z.rt.scene()->name(), "next");
  }
}

}  // namespace
