// The fog of war and its stored trail: the brush's pixels, the map area's
// transform, the trail's text in any language, and the bounds on what the
// manager keeps (pictures, stored text, brush work).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/platform/texture.hpp"
#include "host/runtime.hpp"
#include "map/manage_map.hpp"
#include "map/stored_formats.hpp"

using namespace dread;
using dread::game::ManageMap;
namespace ms = dread::game::mapstore;

namespace {

// A 64 × 64 map of a 100 × 100 area around the origin, coloured so that a
// changed colour shows.
struct MapLevel : test::World {
  Texture2D picture{64, 64};
  GameObject* player = nullptr;
  GameObject* area = nullptr;
  ManageMap* map = nullptr;
  std::vector<std::string> logs;

  MapLevel() {
    newScene("map");
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) picture.SetPixel(x, y, {static_cast<float>(x) / 63.0f, static_cast<float>(y) / 63.0f, 0.5f, 1.0f});
    picture.Apply();
    picture.name = "level_map";
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "log" || e.kind == "warning") logs.push_back(e.detail);
    });
    player = &scene->createObject("Player");
    area = &scene->createObject("MapArea");
    area->setLocalScale({100.0f, 1.0f, 100.0f});
    map = &area->add<ManageMap>();
    map->player = player;
    map->mapTexture = &picture;
  }
  void start() {
    test::World::start();
    rt.frame();
  }
  float alpha(int x, int y) const { return map->tmpTexture->GetPixel(x, y).a; }
  int count(float a) const {
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += std::fabs(alpha(x, y) - a) < 0.01f;
    return n;
  }
};

TEST(ManageMapFog, ABrushAtTheCentreIsAHotSquareInAHalfDiamondShortOnTheRightAndTop) {
  MapLevel l;
  l.player->setPosition({0.5f, 0.0f, 0.0f});
  l.start();
  l.player->setPosition({0.0f, 0.0f, 0.0f});
  l.rt.frame();
  // Before a display asks, the writes are not shown.
  EXPECT_EQ(l.map->tmpTexture->shownPixel(32, 32).a, 0.0f);
  l.map->GetMapTexture();
  EXPECT_EQ(l.map->tmpTexture->shownPixel(32, 32).a, 1.0f);

  // The 13 × 13 hot spot around the middle pixel (32, 32) ...
  EXPECT_EQ(l.count(1.0f), 13 * 13);
  for (int d : {-6, 6}) {
    EXPECT_EQ(l.alpha(32 + d, 32 + d), 1.0f);
    EXPECT_EQ(l.alpha(32 - d, 32 + d), 1.0f);
  }
  // ... inside the diamond of half width 12 at 0.5, one pixel short on the right
  // and at the top: 313 points of the full diamond less its two far tips.
  EXPECT_EQ(l.count(1.0f) + l.count(0.5f), 311);
  EXPECT_NEAR(l.alpha(32 + 7, 32), 0.5f, 0.01f);
  EXPECT_NEAR(l.alpha(32 - 12, 32), 0.5f, 0.01f);
  EXPECT_NEAR(l.alpha(32, 32 - 12), 0.5f, 0.01f);
  EXPECT_EQ(l.alpha(32 + 12, 32), 0.0f);
  EXPECT_EQ(l.alpha(32, 32 + 12), 0.0f);
  EXPECT_NEAR(l.alpha(32 + 11, 32), 0.5f, 0.01f);
  EXPECT_NEAR(l.alpha(32 - 6, 32 - 6), 1.0f, 0.01f);
  EXPECT_NEAR(l.alpha(32 - 7, 32 - 5), 0.5f, 0.01f);
  EXPECT_EQ(l.alpha(32 - 7, 32 - 6), 0.0f) << "|i| + |j| = 13 is outside the diamond";
  // Colours are never changed.
  for (int x : {0, 20, 32, 43})
    EXPECT_EQ(glm::vec3(l.map->tmpTexture->GetPixel(x, 32)), glm::vec3(l.picture.GetPixel(x, 32)));
}

TEST(ManageMapFog, APositiveOffsetLandsRightOfAndAboveTheMiddle) {
  MapLevel l;
  l.start();
  // 25 units toward +x of a 100-unit, 64-pixel area: 16 pixels.
  const glm::vec2 rel = l.map->ConvertToRelativePosition2D({25.0f, 0.0f, -25.0f});
  EXPECT_FLOAT_EQ(rel.x, -0.25f);
  EXPECT_FLOAT_EQ(rel.y, 0.25f);
  EXPECT_EQ(ms::centrePixel(rel, 64, 64), std::make_pair(48, 16));
}

TEST(ManageMapFog, OrientationsAndClamping) {
  MapLevel l;
  l.area->setLocalPosition({10.0f, 20.0f, 30.0f});
  l.area->setLocalScale({100.0f, 50.0f, 200.0f});
  l.start();
  const glm::vec3 p{20.0f, 25.0f, 50.0f};
  struct Case {
    int orientation;
    glm::vec2 want;
  } cases[] = {
      {0, {-0.1f, -0.1f}},  // XZ
      {1, {-0.1f, -0.1f}},  // XY: (10 - 20) / 100, (20 - 25) / 50
      {2, {-0.1f, -0.1f}},  // ZY: (30 - 50) / 200, (20 - 25) / 50
      {7, {0.0f, 0.0f}},    // any other value: the middle
      {-1, {0.0f, 0.0f}},
  };
  for (auto& c : cases) {
    l.map->mapOrientation = static_cast<ManageMap::MapOrientation>(c.orientation);
    const glm::vec2 r = l.map->ConvertToRelativePosition2D(p);
    EXPECT_NEAR(r.x, c.want.x, 1e-6f) << c.orientation;
    EXPECT_NEAR(r.y, c.want.y, 1e-6f) << c.orientation;
  }
  l.map->mapOrientation = ManageMap::MapOrientation::XZ;
  const glm::vec2 far = l.map->ConvertToRelativePosition2D({-1.0e6f, 0.0f, 1.0e6f});
  EXPECT_FLOAT_EQ(far.x, 0.48f);
  EXPECT_FLOAT_EQ(far.y, -0.48f);
  l.map->mapOrientation = static_cast<ManageMap::MapOrientation>(5);
  EXPECT_EQ(l.map->ConvertToRelativePosition2D({-1.0e6f, 0.0f, 1.0e6f}), glm::vec2(0.0f)) << "no clamping, no offset";
}

TEST(ManageMapFog, NonFinitePositionsMapToTheMiddle) {
  MapLevel l;
  l.area->setLocalScale({0.0f, 1.0f, 100.0f});  // a map-axis scale of 0
  l.store.SetString("UncoveredMap", "|nan 25");
  l.start();
  EXPECT_EQ(l.map->ConvertToRelativePosition2D({3.0f, 0.0f, 0.0f}).x, 0.0f);
  EXPECT_EQ(l.map->ConvertToRelativePosition2D({0.0f, 0.0f, 0.0f}).x, 0.0f) << "0 / 0";
  // The stored "nan" lands on the middle column, at z 25 (16 pixels above the middle).
  EXPECT_EQ(l.alpha(32, 48), 1.0f);
  EXPECT_EQ(l.alpha(32, 16), 0.0f);
  const glm::vec2 inf = l.map->ConvertToRelativePosition2D({INFINITY, 0.0f, NAN});
  EXPECT_EQ(inf, glm::vec2(0.0f));
}

TEST(ManageMapFog, AHugeBrushCostsOnlyThePictureAndSizeTwoUncoversNothing) {
  {
    MapLevel l;
    l.map->brushSize = 2000000001;  // half width 10^9: the loops stop at the picture's edges
    l.player->setPosition({1.0f, 0.0f, 0.0f});
    l.start();
    l.player->setPosition({0.0f, 0.0f, 0.0f});
    l.rt.frame();
    EXPECT_EQ(l.count(0.0f), 0);
    EXPECT_EQ(l.count(1.0f), 13 * 13);
  }
  {
    MapLevel l;
    l.map->brushSize = 2;
    l.start();
    l.player->setPosition({3.0f, 0.0f, 3.0f});
    l.rt.frame();
    EXPECT_EQ(l.map->halfOfBrush, 0);
    EXPECT_EQ(l.count(0.0f), 64 * 64);
  }
}

TEST(ManageMapFog, TheMapPictureIsReusedWhileTheMapIsShown) {
  MapLevel l;
  l.start();
  const Sprite* first = l.map->GetMap();
  const size_t kept = l.rt.scene()->resourceCount();
  for (int i = 0; i < 300; ++i) {
    l.player->setPosition({static_cast<float>(i % 40), 0.0f, 0.0f});
    l.rt.frame();
    EXPECT_EQ(l.map->GetMap(), first);
  }
  EXPECT_EQ(l.rt.scene()->resourceCount(), kept);
  EXPECT_EQ(first->texture, l.map->tmpTexture);
  EXPECT_EQ(first->rect, (Rect{0, 0, 64, 64}));
}

// ---- the stored trail ------------------------------------------------------------

TEST(MapTrailText, RecordsReadWithPointOrCommaAndUnreadableOnesAreSkipped) {
  struct Case {
    const char* text;
    std::vector<std::pair<float, float>> points;
  } cases[] = {
      {"|12.5 -3.25|14 -3", {{12.5f, -3.25f}, {14.0f, -3.0f}}},
      {"|12,5 -3,25", {{12.5f, -3.25f}}},
      {"|1 2|x|3 4", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"|1 2|", {{1.0f, 2.0f}}},
      {"|1 2||3 4", {{1.0f, 2.0f}, {3.0f, 4.0f}}},
      {"FullyUncovered", {}},
      {"", {}},
      {"|", {}},
      {"lead|5 6", {{5.0f, 6.0f}}},
      {"|1", {}},
      {"|1 2 3", {{1.0f, 2.0f}}},
      {"|1  2", {}},
      {"|1,000.5 2", {}},
      {"|1E-05 2e3", {{1e-5f, 2000.0f}}},
      {"|1.5x 2", {}},
      {"| 1 2", {}},
  };
  for (auto& c : cases) {
    auto got = ms::parseTrail(c.text);
    ASSERT_EQ(got.size(), c.points.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.points[i].first) << c.text;
      EXPECT_EQ(got[i].z, c.points[i].second) << c.text;
    }
  }
  auto nan = ms::parseTrail("|nan 2");
  ASSERT_EQ(nan.size(), 1u);
  EXPECT_TRUE(std::isnan(nan[0].x));
}

struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(MapTrailText, WrittenWithAPointInAnyLanguageAndReadBackExactly) {
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  std::string trail;
  ms::appendTrailRecord(trail, 12.5f, -3.25f);
  ms::appendTrailRecord(trail, 14.0f, -3.0f);
  ms::appendTrailRecord(trail, 0.1f, 1.0e-7f);
  std::locale::global(before);
  EXPECT_EQ(trail, "|12.5 -3.25|14 -3|0.1 1e-07");
  auto back = ms::parseTrail(trail);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].x, 0.1f);
  EXPECT_EQ(back[2].z, 1.0e-7f);
}

TEST(ManageMapTrail, AStoredTrailIsUncoveredBeforeTheFirstFrameSkippingWhatDoesNotRead) {
  MapLevel l;
  // A 64-pixel, 64-unit area: one pixel per unit.
  l.area->setLocalScale({64.0f, 1.0f, 64.0f});
  l.store.SetString("UncoveredMap", "|1 2|x|3 4");
  l.player->setPosition({-20.0f, 0.0f, -20.0f});
  l.start();
  // World (1, 2) is pixel (33, 34); (3, 4) is (35, 36).
  EXPECT_EQ(l.alpha(33, 34), 1.0f);
  EXPECT_EQ(l.alpha(35, 36), 1.0f);
  EXPECT_NEAR(l.alpha(35 + 11, 36), 0.5f, 0.01f) << "the edge of the second record's brush alone";
  EXPECT_EQ(l.alpha(33 - 13, 34), 0.0f);
  EXPECT_EQ(l.alpha(52, 52), 0.0f);
  EXPECT_EQ(l.map->save, std::optional<std::string>("|1 2|x|3 4")) << "the text stays as it is";
}

TEST(ManageMapTrail, NoStoredTrailLogsAndTheFirstRecordComesPastHalfABrushFromTheOrigin) {
  MapLevel l;
  l.start();
  EXPECT_EQ(l.logs, (std::vector<std::string>{"No saved data for Cartolux"}));
  EXPECT_EQ(l.map->save, std::nullopt);
  EXPECT_FLOAT_EQ(l.map->worldHalfBrush, 2.4f);
  l.player->setPosition({2.0f, 0.0f, 1.0f});  // 2.24 from the origin: uncovered, not recorded
  l.rt.frame();
  EXPECT_EQ(l.map->save, std::nullopt);
  l.player->setPosition({2.5f, 0.0f, 0.0f});
  l.rt.frame();
  EXPECT_EQ(l.map->save, std::optional<std::string>("|2.5 0"));
  l.rt.frame();
  EXPECT_FALSE(l.store.HasKey("UncoveredMap")) << "stored only at the end or by the save key";
}

// Walking the same loop on a second visit adds nothing to the stored text: a
// record is kept only while its brush uncovers ground the trail does not yet
// restore, so the text is bounded by the picture (each pixel can gain a record's
// worth of ground at most twice) instead of growing with every visit.
TEST(ManageMapTrail, TheStoredTextStopsGrowingOnKnownGround) {
  auto visit = [](Store* carried) {
    MapLevel l;
    if (carried)
      for (const char* k : {"UncoveredMap"})
        if (carried->HasKey(k)) l.store.SetString(k, carried->GetString(k));
    l.start();
    for (int lap = 0; lap < 2; ++lap)
      for (int i = 0; i <= 80; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 80.0f;
        l.player->setPosition({30.0f * std::cos(a), 0.0f, 30.0f * std::sin(a)});
        l.rt.frame();
      }
    l.rt.destroy(*l.area);
    l.rt.frame();
    return l.store.GetString("UncoveredMap");
  };
  const std::string first = visit(nullptr);
  Store carried(":memory:");
  carried.SetString("UncoveredMap", first);
  const std::string second = visit(&carried);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(second, first);
  const size_t records = static_cast<size_t>(std::count(first.begin(), first.end(), '|'));
  EXPECT_LE(records, 80u) << "one lap's worth at most, not two";
  EXPECT_GE(records, 20u);
}

TEST(ManageMapTrail, FullyUncoveredDisablesTheManagerWhichNeverOverwritesIt) {
  MapLevel l;
  l.store.SetString("UncoveredMap", "FullyUncovered");
  l.start();
  EXPECT_FALSE(l.map->enabled());
  EXPECT_EQ(l.count(0.0f), 64 * 64) << "the single piece uncovers nothing";
  l.player->setPosition({10.0f, 0.0f, 10.0f});
  l.rt.frame();
  l.rt.destroy(*l.area);
  l.rt.frame();
  EXPECT_EQ(l.store.GetString("UncoveredMap"), "FullyUncovered");
}

}  // namespace
