// Pixel checks of headless frames: known scenes rendered through the same
// path as `dread shot`, judged by regions of pixels rather than whole images.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "view/shot.hpp"

namespace dread::view {
namespace {

const std::string kScenarios = std::string(DREAD_SOURCE_DIR) + "/tests/view/content/scenarios/";

Picture shoot(const std::string& name, double at = 0.1, int w = 480, int h = 270) {
  Picture p;
  std::string error;
  if (!shootScenario({kScenarios + name, at, w, h}, p, error)) {
    ADD_FAILURE() << error;
    // A black picture of the asked size, so the checks that follow fail instead of reading outside it.
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  }
  return p;
}

struct Counted {
  int matching = 0, total = 0;
  double fraction() const { return total ? static_cast<double>(matching) / total : 0.0; }
};

// Pixels of the rectangle [x0, x1) × [y0, y1) (from the lower left) for which `pred` holds.
Counted count(const Picture& p, int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& pred) {
  Counted c;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      ++c.total;
      c.matching += pred(p.at(x, y)) ? 1 : 0;
    }
  return c;
}

bool reddish(const uint8_t* px) { return px[0] > 150 && px[1] < 40 && px[2] < 40; }
bool black(const uint8_t* px) { return px[0] == 0 && px[1] == 0 && px[2] == 0; }
bool blueish(const uint8_t* px) { return px[2] > 40 && px[0] < 30 && px[1] < 30; }

TEST(ViewPixels, RedBoxInFrontOfTheCameraFillsTheCentreAndNotTheCorners) {
  Picture p = shoot("view_box.yaml");
  ASSERT_EQ(p.width, 480);
  ASSERT_EQ(p.height, 270);
  // A unit box 5 ahead through a 60° view spans about 0.2 of the height: the middle 20 pixels are all box.
  EXPECT_EQ(count(p, 230, 125, 250, 145, reddish).fraction(), 1.0);
  for (auto [x, y] : {std::pair{5, 5}, {474, 5}, {5, 264}, {474, 264}}) EXPECT_FALSE(reddish(p.at(x, y))) << x << "," << y;
  // It is drawn square: as wide as it is high, about 0.2 × 270 pixels each way.
  const int wide = count(p, 0, 135, 480, 136, reddish).matching;
  const int high = count(p, 240, 0, 241, 270, reddish).matching;
  EXPECT_NEAR(wide, 54, 3);
  EXPECT_NEAR(high, 54, 3);
}

TEST(ViewPixels, FadeScreenAtFullOpacityGivesABlackFrame) {
  Picture p = shoot("view_fade.yaml");
  EXPECT_EQ(count(p, 0, 0, p.width, p.height, black).fraction(), 1.0);
}

TEST(ViewPixels, AHalfFadedScreenHalvesTheViewAndAPictureShowsItsPixels) {
  Picture p = shoot("view_half.yaml");
  // Full red (lit head on) under black at alpha 0.5: half the red, no green or blue.
  const uint8_t* centre = p.at(240, 135);
  EXPECT_NEAR(centre[0], 128, 3);
  EXPECT_LE(centre[1], 2);
  // The picture (grey noise from black to white) fills the lower-left quarter; a later sibling, it lies over the fade.
  int darkest = 255, brightest = 0;
  for (int y = 2; y < 66; ++y)
    for (int x = 2; x < 118; ++x) {
      const uint8_t* px = p.at(x, y);
      EXPECT_TRUE(px[0] == px[1] && px[1] == px[2]) << x << "," << y;
      darkest = std::min<int>(darkest, px[0]), brightest = std::max<int>(brightest, px[0]);
    }
  EXPECT_LT(darkest, 20);
  EXPECT_GT(brightest, 235);
}

TEST(ViewPixels, TextLabelDrawsItsColourInsideItsRectangleOnly) {
  Picture p = shoot("view_text.yaml", 0.1, 960, 540);
  // The label's rectangle: x 660..1260, y 440..640 on a 1920 × 1080 canvas, halved.
  auto white = [](const uint8_t* px) { return px[0] > 128 && px[1] > 128 && px[2] > 128; };
  auto lit = [](const uint8_t* px) { return px[0] > 0 || px[1] > 0 || px[2] > 0; };
  const Counted inside = count(p, 330, 220, 630, 320, white);
  EXPECT_GT(inside.matching, 200);
  // Everything outside both labels stays black.
  Counted outside;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool inLabel = x >= 330 && x < 630 && y >= 220 && y < 320;
      const bool inFitted = x >= 50 && x < 200 && y >= 50 && y < 80;
      if (inLabel || inFitted) continue;
      ++outside.total;
      outside.matching += lit(p.at(x, y)) ? 1 : 0;
    }
  EXPECT_EQ(outside.matching, 0);
  // Centred both ways: the ink's margins inside the rectangle match left and right, top and bottom.
  int x0 = p.width, x1 = -1, y0 = p.height, y1 = -1;
  for (int y = 220; y < 320; ++y)
    for (int x = 330; x < 630; ++x)
      if (lit(p.at(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  EXPECT_NEAR(x0 - 330, 629 - x1, 3);
  EXPECT_NEAR(y0 - 220, 319 - y1, 6);
  EXPECT_GT(x0 - 330, 20);
  // The best-fit label shrinks into its box, green, and uses it.
  auto green = [](const uint8_t* px) { return px[1] > 100 && px[0] < 60 && px[2] < 60; };
  EXPECT_GT(count(p, 50, 50, 200, 80, green).matching, 50);
}

TEST(ViewPixels, DissolveAtHalfDiscardsAboutHalfOfTheSphere) {
  Picture p = shoot("view_dissolve.yaml");
  // Left half holds the sphere at amount 0.5, right half the same sphere whole.
  const int half = count(p, 0, 0, 240, 270, blueish).matching;
  const int whole = count(p, 240, 0, 480, 270, blueish).matching;
  ASSERT_GT(whole, 20000);
  EXPECT_NEAR(static_cast<double>(half) / whole, 0.5, 0.15);
}

TEST(ViewPixels, AScareCameraOfHigherDepthTakesTheViewWhileItIsOn) {
  auto greenish = [](const uint8_t* px) { return px[1] > 150 && px[0] < 40 && px[2] < 40; };
  // Before the trap: the eye's red box; during the scare: the scare camera's green box; after it: red again.
  for (auto [at, scare] : {std::pair{0.1, false}, {1.0, true}, {3.5, false}}) {
    Picture p = shoot("view_scare.yaml", at);
    EXPECT_EQ(count(p, 230, 125, 250, 145, reddish).fraction(), scare ? 0.0 : 1.0) << at;
    EXPECT_EQ(count(p, 230, 125, 250, 145, greenish).fraction(), scare ? 1.0 : 0.0) << at;
  }
}

TEST(ViewPixels, ASceneWithoutCameraClearsAndDrawsNothing) {
  Picture p = shoot("view_empty.yaml");
  const uint8_t* first = p.at(0, 0);
  EXPECT_EQ(count(p, 0, 0, p.width, p.height, [&](const uint8_t* px) {
              return px[0] == first[0] && px[1] == first[1] && px[2] == first[2];
            }).fraction(),
            1.0);
}

TEST(ViewPixels, TheSameFrameGivesTheSameBytesEveryTime) {
  Picture a = shoot("view_dissolve.yaml", 0.15);
  Picture b = shoot("view_dissolve.yaml", 0.15);
  EXPECT_TRUE(a.rgba == b.rgba);
  Picture t1 = shoot("view_text.yaml"), t2 = shoot("view_text.yaml");
  EXPECT_TRUE(t1.rgba == t2.rgba);
}

TEST(ViewPixels, BadRequestsFailWithAReason) {
  Picture p;
  std::string error;
  EXPECT_FALSE(shootScenario({kScenarios + "missing.yaml", 0.1, 64, 64}, p, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(shootScenario({kScenarios + "view_box.yaml", 0.1, 0, 64}, p, error));
  EXPECT_NE(error.find("size"), std::string::npos);
}


// ---- lights, shadows, fog and surfaces ----

int luma(const uint8_t* px) { return (px[0] * 3 + px[1] * 6 + px[2]) / 10; }

// Mean and spread of brightness over a rectangle.
struct Spread {
  double mean = 0, deviation = 0;
};
Spread spread(const Picture& p, int x0, int y0, int x1, int y1) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double v = luma(p.at(x, y));
      sum += v, sq += v * v, ++n;
    }
  Spread s;
  s.mean = sum / n;
  s.deviation = std::sqrt(std::max(0.0, sq / n - s.mean * s.mean));
  return s;
}

TEST(ViewLights, ASpotLightLightsTheWallInsideItsConeAndLeavesItDarkOutside) {
  Picture p = shoot("view_spot.yaml");
  // The cone meets the wall in a disc of radius 1.6 m; the view is 6.9 m high there, 270 pixels.
  EXPECT_GT(luma(p.at(240, 135)), 150);
  EXPECT_GT(luma(p.at(240 + 40, 135)), 100);  // 1 m off the axis, still inside
  // Outside the cone: nothing but the black ambient.
  for (auto [x, y] : {std::pair{240 + 100, 135}, {240, 135 + 100}, {20, 20}, {460, 250}})
    EXPECT_EQ(luma(p.at(x, y)), 0) << x << "," << y;
}

TEST(ViewLights, ABoxBetweenASpotLightAndAWallShadowsTheWall) {
  Picture p = shoot("view_shadow.yaml");
  // Seen from 2 m to the right: the shadow's centre (0, 0, 6) lies at x = 240 - 0.32 × 240.
  const int shadowX = 240 - 78, litX = 240 - 20;  // the latter 1.5 m from the axis, in the light
  const Spread shadow = spread(p, shadowX - 4, 131, shadowX + 4, 139), lit = spread(p, litX - 4, 131, litX + 4, 139);
  EXPECT_GT(lit.mean, 100);
  EXPECT_LT(shadow.mean, lit.mean * 0.15);
  // The box itself is lit where it faces the light.
  EXPECT_GT(luma(p.at(240 - 156, 135)), 40);
}

TEST(ViewLights, OutOfRangeAndSwitchedOffLightsAddNothingAndAFlickerChangesALitPixel) {
  Picture a = shoot("view_lights.yaml", 0.5), b = shoot("view_lights.yaml", 0.6);
  // At 90° (up and down) the wall 6 m ahead spans 12 m over 270 pixels: 22.5 pixels a metre from x = 240.
  auto at = [](double metres) { return static_cast<int>(240 + metres * 22.5); };
  EXPECT_EQ(spread(a, at(-4.5) - 10, 125, at(-4.5) + 10, 145).mean, 0.0);  // 3 m away, reaches 2.9 m
  EXPECT_EQ(spread(a, at(-1.5) - 10, 125, at(-1.5) + 10, 145).mean, 0.0);  // switched off
  EXPECT_GT(luma(a.at(at(4.5), 135)), 60);                                 // reaches the wall
  const int f1 = luma(a.at(at(1.5), 135)), f2 = luma(b.at(at(1.5), 135));
  EXPECT_GT(std::max(f1, f2), 0);
  EXPECT_NE(f1, f2);
  // The steady light holds still between the two frames.
  EXPECT_EQ(luma(a.at(at(4.5), 135)), luma(b.at(at(4.5), 135)));
}

TEST(ViewLights, FogDarkensAFarWallMoreThanANearOne) {
  Picture p = shoot("view_fog.yaml");
  const double nearWall = spread(p, 40, 120, 100, 150).mean, farWall = spread(p, 380, 120, 440, 150).mean;
  EXPECT_GT(nearWall, 150);
  EXPECT_LT(farWall, nearWall * 0.6);
  EXPECT_GT(farWall, 5);  // not yet at the fog's end
}

TEST(ViewLights, ANormalMappedWallVariesUnderAGrazingLightWhereAFlatOneDoesNot) {
  Picture p = shoot("view_bumps.yaml");
  const Spread flat = spread(p, 60, 90, 180, 180), bumpy = spread(p, 300, 90, 420, 180);
  EXPECT_GT(flat.mean, 10);
  EXPECT_LT(flat.deviation, 2.0);
  EXPECT_GT(bumpy.deviation, 10.0);
}

TEST(ViewFigures, AFiguresHeadMovesInThePictureAfterARagdollDeath) {
  auto skin = [](const uint8_t* px) { return px[1] > 60 && px[1] > px[0] + 30 && px[1] > px[2] + 30; };
  // The head stands 0.75 m above the eye's height, 4 m ahead: about 44 pixels above the centre.
  const Picture before = shoot("view_ragdoll.yaml", 0.3);
  const Picture after = shoot("view_ragdoll.yaml", 2.5);
  const Counted headBefore = count(before, 235, 175, 245, 185, skin), headAfter = count(after, 235, 175, 245, 185, skin);
  EXPECT_GT(headBefore.fraction(), 0.8);
  EXPECT_LT(headAfter.fraction(), 0.1);
  // The limbs lie on the floor, still drawn.
  EXPECT_GT(count(after, 0, 0, 480, 135, skin).matching, 100);
}

TEST(ViewModels, AModelDrawsItsOwnShapeNotItsBounds) {
  Picture p = shoot("view_model.yaml");
  // The chair stands about 146 pixels high and 72 wide round x = 240, its seat near y = 140.
  EXPECT_EQ(count(p, 236, 70, 244, 125, reddish).matching, 0);  // under the seat, between the legs
  EXPECT_EQ(count(p, 236, 145, 244, 170, reddish).matching, 0);  // between the seat and the back's panel
  EXPECT_GT(count(p, 215, 180, 265, 200, reddish).fraction(), 0.95);  // the back's panel
  EXPECT_GT(count(p, 200, 70, 220, 120, reddish).matching, 200);      // the left legs
  EXPECT_GT(count(p, 260, 70, 280, 120, reddish).matching, 200);      // the right legs
  EXPECT_EQ(count(p, 0, 0, 150, 270, reddish).matching, 0);
}

TEST(ViewUi, AHoveredButtonDiffersFromANormalOne) {
  Picture p = shoot("view_buttons.yaml", 0.2);
  // The canvas is 1920 × 1080, the picture a quarter of it: the left button's middle at (140, 135), the right's at (340, 135).
  const uint8_t *hovered = p.at(140, 135), *normal = p.at(340, 135);
  EXPECT_NEAR(normal[0], 128, 2);
  EXPECT_EQ(normal[0], normal[2]);
  EXPECT_GT(hovered[0], normal[0] + 40);  // tinted warm and bright
  EXPECT_LT(hovered[2], normal[2]);
}

TEST(ViewUi, ASlicedFrameKeepsItsBorderWhereAStretchedOneWidensIt) {
  Picture p = shoot("view_widgets.yaml");
  const auto red = [](const uint8_t* px) { return px[0] > 200 && px[1] < 40; };
  const auto green = [](const uint8_t* px) { return px[1] > 200 && px[0] < 40; };
  // Both are 200 × 50 pixels at (20, 185) and (260, 185); the picture's 16-pixel border is 4 pixels sliced,
  // a quarter of the width (50) and of the height (12.5) stretched.
  for (int x0 : {20, 260}) {
    EXPECT_TRUE(red(p.at(x0 + 1, 210))) << x0;    // the rim at the left edge
    EXPECT_TRUE(red(p.at(x0 + 100, 186))) << x0;  // and at the bottom
  }
  EXPECT_TRUE(green(p.at(20 + 10, 210)));
  EXPECT_TRUE(green(p.at(20 + 100, 195)));
  EXPECT_TRUE(red(p.at(260 + 10, 210)));
  EXPECT_TRUE(red(p.at(260 + 100, 195)));
  // Corners stay square in the sliced one: 4 × 4 red, then green diagonally inside.
  EXPECT_EQ(count(p, 21, 186, 24, 189, red).fraction(), 1.0);
  EXPECT_TRUE(green(p.at(26, 191)));
}

TEST(ViewUi, ASliderShowsItsFillUpToTheValueTheTrackBeyondAndAHandleAtTheValue) {
  Picture p = shoot("view_widgets.yaml");
  // 200 × 10 pixels at (140, 130), value 2.5 of 0..10: the fill's end and the handle near x = 190.
  const uint8_t *fill = p.at(160, 135), *track = p.at(300, 135), *handle = p.at(190, 141);
  EXPECT_GT(fill[0], 200);
  EXPECT_LT(fill[2], 40);
  EXPECT_LT(track[0], 40);
  EXPECT_NEAR(track[2], 128, 3);
  for (int c = 0; c < 3; ++c) EXPECT_GT(handle[c], 200) << c;
  // Above the track there is only the handle.
  EXPECT_FALSE(reddish(p.at(160, 141)));
  EXPECT_LT(p.at(160, 141)[2], 40);
}

TEST(ViewUi, TextsShowTheShadowOrOutlineTheyAskForAndNoOther) {
  Picture p = shoot("view_widgets.yaml");
  const auto blue = [](const uint8_t* px) { return px[2] > 200 && px[0] < 60 && px[1] < 60; };
  const auto green = [](const uint8_t* px) { return px[1] > 200 && px[0] < 60 && px[2] < 60; };
  // The shadowed label at (20, 35), the outlined one at (260, 35), each 200 × 50.
  EXPECT_GT(count(p, 20, 35, 220, 85, blue).matching, 50);
  EXPECT_EQ(count(p, 20, 35, 220, 85, green).matching, 0);
  EXPECT_GT(count(p, 260, 35, 460, 85, green).matching, 50);
  EXPECT_EQ(count(p, 260, 35, 460, 85, blue).matching, 0);
  // The shadow lies below and to the right of the glyphs: more of it right of the white than left.
  int right = 0, left = 0;
  for (int y = 35; y < 85; ++y)
    for (int x = 21; x < 219; ++x) {
      const bool white = p.at(x, y)[0] > 200 && p.at(x, y)[2] > 200;
      if (!white) continue;
      right += blue(p.at(x + 1, y)) || blue(p.at(x + 2, y));
      left += blue(p.at(x - 1, y)) || blue(p.at(x - 2, y));
    }
  EXPECT_GT(right, left);
}

// Level 1 on a 19.5:9 phone with a notch's safe area: the on-screen controls show where the layout puts
// them, 90 pixels in from the long sides: the stick low on the left, Fire (red) and Use low on the right,
// the pause button above them, each lighter (or redder) than the view beside it.
TEST(ViewPixels, ThePhoneShotShowsTheTouchControlsInsideTheSafeArea) {
  Picture p;
  std::string error;
  ASSERT_TRUE(shootScenario({std::string(DREAD_SOURCE_DIR) + "/content/scenarios/touch/phone_screen.yaml", 2.5, 2340, 1080}, p, error))
      << error;
  auto mean = [&](int x0, int y0, int x1, int y1) {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) sum += glm::vec3(p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]);
    return sum / static_cast<float>(n);
  };
  const int right = 2340 - 90 - 82;  // the buttons' centre line
  const glm::vec3 fire = mean(right - 50, 120, right + 50, 220);
  EXPECT_GT(fire.r, fire.g + 40.0f) << "Fire is red";
  const glm::vec3 use = mean(right - 60, 290, right + 60, 300), beside = mean(right - 260, 290, right - 140, 300);
  EXPECT_GT(use.r + use.g + use.b, beside.r + beside.g + beside.b + 30.0f) << "Use is lighter than the view beside it";
  const glm::vec3 pause = mean(right - 50, 790, right + 50, 800), overPause = mean(right - 250, 790, right - 150, 800);
  EXPECT_GT(pause.r + pause.g + pause.b, overPause.r + overPause.g + overPause.b + 30.0f) << "the pause button shows";
  const int left = 90 + 82;
  const glm::vec3 knob = mean(left - 30, 140, left + 30, 200), outside = mean(left + 120, 140, left + 180, 200);
  EXPECT_GT(knob.r + knob.g + knob.b, outside.r + outside.g + outside.b + 30.0f) << "the stick shows";
  // Nothing of the controls lies in the notch's strip.
  const glm::vec3 notch = mean(0, 100, 80, 250), notchAbove = mean(0, 400, 80, 500);
  EXPECT_NEAR(notch.r + notch.g + notch.b, notchAbove.r + notchAbove.g + notchAbove.b, 40.0f);
}

// The chapter-1 scares as a player sees them on their walkthroughs: while each shows, the place in
// the view where its figure stands (a rectangle of the 480 x 270 frame, from the lower left) holds
// the figure's mottled skin, far more changing from pixel to pixel than the smooth wall or dark
// there a moment before and after it has gone.
TEST(ViewScares, EachChapterOneScaresFigureShowsWhereItStandsOnlyWhileItShows) {
  struct Scare {
    const char* walkthrough;
    double before, during, after;
    int x0, y0, x1, y1;
  };
  const Scare scares[] = {
      {"level1", 20.9, 21.5, 23.3, 165, 70, 197, 145},   // the figure in the cellar
      {"level1", 51.3, 51.9, 53.8, 295, 45, 355, 170},   // the face in the shed
      {"level2", 52.6, 53.2, 55.1, 153, 108, 172, 145},  // the scarecrow on the hill road
      {"level3", 17.9, 18.6, 20.6, 195, 78, 220, 145},   // the figure among the trees
      {"level5", 14.0, 14.6, 16.5, 215, 70, 255, 180},   // the hanged figure in the back lot
  };
  auto mottle = [](const std::string& file, double at, const Scare& s) {
    Picture p;
    std::string error;
    if (!shootScenario({file, at, 480, 270}, p, error)) {
      ADD_FAILURE() << error;
      return 0.0;
    }
    auto grey = [&](int x, int y) { return (p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2]) / 3.0; };
    double sum = 0.0;
    int n = 0;
    for (int y = s.y0; y < s.y1; ++y)
      for (int x = s.x0; x + 1 < s.x1; ++x, ++n) sum += std::abs(grey(x + 1, y) - grey(x, y));
    return sum / n;  // the mean step in grey between neighbours along a row
  };
  for (const Scare& s : scares) {
    const std::string file = std::string(DREAD_SOURCE_DIR) + "/content/scenarios/walkthrough/" + s.walkthrough + ".yaml";
    const double before = mottle(file, s.before, s), during = mottle(file, s.during, s), after = mottle(file, s.after, s);
    EXPECT_GT(during, 3.0 * before + 2.0) << s.walkthrough << " at " << s.during << ": " << before << " then " << during;
    EXPECT_GT(during, 3.0 * after + 2.0) << s.walkthrough << " at " << s.during << ": " << during << " then " << after;
  }
}

}  // namespace
}  // namespace dread::view
