// The map view's start-up: references found on its own object, the two
// warnings, and a later enable that keeps this visit's markers and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "host/platform/store.hpp"
#include "host/platform/texture.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"
#include "map/draw_map.hpp"

using namespace dread;
using dread::game::DrawMap;
using dread::game::ManageMap;
using dread::game::MapElement;

namespace {

// A level with a map area, a map image and two marked objects, built in the constructor but not
// yet run. A test adjusts the scene through the raw pointers first, then calls start() once, since
// that hands the scene to the runtime and leaves the scene member null. After that, player, image
// and view are the way to reach the objects.
struct ViewLevel {
  Content content;
  Store store{":memory:"};
  Runtime rt{content, store};
  std::unique_ptr<Scene> scene = std::make_unique<Scene>("view", 0);
  Texture2D picture{64, 64};
  std::vector<std::string> warnings;
  GameObject* player = nullptr;
  GameObject* image = nullptr;
  DrawMap* view = nullptr;

  ViewLevel() {
    picture.name = "level_map";
    // The sink captures this, so a level has to stay at the address where it was built.
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "warning") warnings.push_back(e.detail);
    });
    player = &scene->createObject("Player");
    GameObject& canvas = scene->createObject("Canvas");
    canvas.add<Canvas>();
    image = &scene->createObject("MapImage", &canvas);
    image->add<RectTransform>().sizeDelta = {256.0f, 256.0f};
    image->add<Image>();
    // The manager and the view on one object: the view finds the manager there.
    GameObject& area = scene->createObject("MapArea");
    area.setLocalScale({64.0f, 1.0f, 64.0f});
    auto& map = area.add<ManageMap>();
    map.player = player;
    map.mapTexture = &picture;
    // Starts switched off so that a test can tell that the view enabled it.
    map.setEnabled(false);
    view = &area.add<DrawMap>();
    view->mapImage = image->get<Image>();
    // The order here fixes the indices the tests rely on: Post is element 0 and Cairn is element
    // 1.
    for (const char* name : {"Post", "Cairn"}) {
      GameObject& t = scene->createObject(name);
      MapElement e;
      e.caption = name;
      e.target = &t;
      view->mapElements.push_back(e);
    }
    // With an activation distance of 3, a player at z 9 is 1 unit from Post and 19 from Cairn, so
    // that position discovers Post alone.
    scene->find("Post")->setLocalPosition({0.0f, 0.0f, 10.0f});
    scene->find("Cairn")->setLocalPosition({0.0f, 0.0f, -10.0f});
    view->activationDistance = 3.0f;
  }
  void start() {
    rt.startScene(std::move(scene));
    rt.frame();
  }
};

TEST(DrawMapStart, FindsTheManagerBesideItAndALaterEnableKeepsMarkersAndText) {
  ViewLevel l;
  l.start();
  EXPECT_TRUE(l.view->mapManager);
  EXPECT_TRUE(l.view->mapManager->enabled()) << "the view switches the manager on";
  EXPECT_EQ(l.view->mapUI.get(), l.image) << "the map image's object is what M shows";
  l.player->setPosition({0.0f, 0.0f, 9.0f});
  l.rt.frame();
  // One character per element in list order: 1 for the discovered Post, 0 for Cairn.
  EXPECT_EQ(l.view->save, std::optional<std::string>("10"));

  // Switching off and on again runs the enable path a second time within the same visit, where a
  // repeated set-up would show as four icons or a cleared text.
  l.view->setEnabled(false);
  l.view->setEnabled(true);
  l.rt.frame();
  EXPECT_EQ(l.image->children().size(), 2u) << "no second set of icons";
  EXPECT_EQ(l.view->save, std::optional<std::string>("10")) << "this visit's discovery is kept";
  EXPECT_TRUE(l.view->mapElements[0].active);
  EXPECT_EQ(l.view->mapElements[0].iconObject.get(), l.image->children()[0].get());
  EXPECT_TRUE(l.warnings.empty());
}

// At start-up the map object shows exactly when hideOnStart is false, whatever activity the
// scene gave it.
TEST(DrawMapStart, HideOnStartDecidesWhetherTheMapStartsShown) {
  for (const bool hide : {true, false})
    for (const bool activeInScene : {true, false}) {
      SCOPED_TRACE(std::string("hideOnStart ") + (hide ? "true" : "false") + ", map object " +
                   (activeInScene ? "active" : "inactive") + " in the scene");
      ViewLevel l;
      l.view->hideOnStart = hide;
      // Has to come before start(), because the test is about the activity the scene brings with
      // it.
      l.image->SetActive(activeInScene);
      l.start();
      EXPECT_EQ(l.image->activeSelf(), !hide);
      EXPECT_TRUE(l.warnings.empty());
    }
}

TEST(DrawMapStart, WithoutManagerOrImageItWarnsNamingItsObject) {
  std::vector<std::string> warnings;  // outlives the run, which warns again as its scene ends
  Content content;
  Store store{":memory:"};
  Runtime rt{content, store};
  rt.timeline.addSink([&warnings](const TimelineEvent& e) {
    if (e.kind == "warning") warnings.push_back(e.detail);
  });
  auto scene = std::make_unique<Scene>("bare", 0);
  // Neither a manager on the object nor a map image, so both lookups fail in one start-up.
  scene->createObject("Lonely").add<DrawMap>();
  rt.startScene(std::move(scene));
  rt.frame();
  // A lower bound, as further warnings may follow; the assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_GE(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "GlobalMap isn't assigned for Lonely object!");
  EXPECT_EQ(warnings[1], "Map image isn't assigned for Lonely object!");
  // Only the field's name is matched here, while the first two warnings are held to their exact
  // text and order.
  EXPECT_NE(warnings[2].find("DrawMap.mapImage"), std::string::npos) << warnings[2];
}

}  // namespace
