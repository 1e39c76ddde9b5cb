// Which camera renders and which is the main camera: the highest depth among
// the cameras that are on (of equals, the one switched on last), the main one
// among those tagged "MainCamera"; switching cameras and their objects moves
// the choice at once.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/scene.hpp"
#include "host/platform/camera.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"

using namespace dread;

namespace {

struct Cameras : test::World {
  GameObject *player = nullptr, *eye = nullptr, *scare = nullptr, *minimap = nullptr;
  Cameras() {
    Scene* s = &newScene("cameras");
    player = &s->createObject("Player");
    eye = &s->createObject("Eye", player);
    eye->setTag("MainCamera");
    eye->add<Camera>();
    scare = &s->createObject("ScareCam");
    scare->setTag("MainCamera");
    scare->add<Camera>().depth = 1.0f;
    scare->SetActive(false);
    minimap = &s->createObject("Minimap");
    minimap->add<Camera>().depth = -1.0f;
    start();
  }
  static const char* name(Camera* c) { return c ? c->gameObject().name().c_str() : "none"; }
};

TEST(CameraChoice, HighestDepthRendersAndTheTaggedOneIsMain) {
  Cameras c;
  EXPECT_STREQ(Cameras::name(Camera::rendering()), "Eye");
  EXPECT_STREQ(Cameras::name(Camera::main()), "Eye");

  // A scare: its camera on, the player off.
  c.scare->SetActive(true);
  c.player->SetActive(false);
  EXPECT_STREQ(Cameras::name(Camera::rendering()), "ScareCam");
  EXPECT_STREQ(Cameras::name(Camera::main()), "ScareCam");

  // Back: the scare camera off, the player on.
  c.scare->SetActive(false);
  c.player->SetActive(true);
  EXPECT_STREQ(Cameras::name(Camera::rendering()), "Eye");

  // Only the untagged minimap left: it renders, and there is no main camera.
  c.player->SetActive(false);
  EXPECT_STREQ(Cameras::name(Camera::rendering()), "Minimap");
  EXPECT_EQ(Camera::main(), nullptr);

  // A disabled camera on an active object does not count.
  c.minimap->get<Camera>()->setEnabled(false);
  EXPECT_EQ(Camera::rendering(), nullptr);
}

TEST(CameraChoice, OfEqualDepthsTheOneSwitchedOnLast) {
  Cameras c;
  c.scare->get<Camera>()->depth = 0.0f;
  c.scare->SetActive(true);
  EXPECT_STREQ(Cameras::name(Camera::rendering()), "ScareCam");
  EXPECT_STREQ(Cameras::name(Camera::main()), "ScareCam");
  c.eye->SetActive(false);
  c.eye->SetActive(true);
  EXPECT_STREQ(Cameras::name(Camera::rendering()), "Eye");
}

TEST(CameraChoice, NoneAfterTheSceneGoes) {
  {
    Cameras c;
    ASSERT_NE(Camera::rendering(), nullptr);
    c.rt.startScene(std::make_unique<Scene>("empty", 1));
    EXPECT_EQ(Camera::rendering(), nullptr);
  }
  EXPECT_EQ(Camera::rendering(), nullptr);
}

}  // namespace
