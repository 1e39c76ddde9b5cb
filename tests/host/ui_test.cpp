// The user-interface layer: rectangles from anchors, pivot, position and size;
// the ray cast at a screen point (topmost first, only what can be hit); taps on
// buttons; sliders and scrollbars that keep their values in range; scroll views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/platform/ui.hpp"

using namespace dread;

namespace {

// The far end of the listeners in these tests: it counts calls without an argument and keeps the
// floats it is given in order, so a test can check both how often and with what an event fired.
class UiRecorder : public Behaviour {
 public:
  void Clicked() { ++clicks; }
  void Got(float v) { values.push_back(v); }
  int clicks = 0;
  std::vector<float> values;
};

}  // namespace

// Listeners reach a method through the type's list of operations, by name and argument kind, so a
// method has to be named here before Harness::listener can look it up.
DREAD_REGISTER_AS(UiRecorder, "UiTestRecorder") {
  r.op(DREAD_NAMED(UiRecorder, Clicked)).op(DREAD_NAMED(UiRecorder, Got));
}

namespace {

// A world with one 800 x 600 canvas, whose centre is (400, 300). Tests add their objects and set
// their fields first, then call start(), and only then check. The timeline sink holds this harness
// by address, so it must stay where it was built.
struct Harness : test::World {
  GameObject* canvas = nullptr;
  std::vector<std::string> lines;  // "KIND SUBJECT DETAIL"

  Harness() {
    newScene("ui");
    canvas = &scene->createObject("Canvas");
    canvas->add<Canvas>().screenSize = {800.0f, 600.0f};
    rt.timeline.addSink([this](const TimelineEvent& e) { lines.push_back(e.kind + " " + e.subject + " " + e.detail); });
  }
  // A UI object: anchors, pivot, position and size as a scene would give them.
  GameObject& ui(const std::string& name, GameObject* parent, glm::vec2 pos, glm::vec2 size, bool image = true,
                 glm::vec2 aMin = {0.5f, 0.5f}, glm::vec2 aMax = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f}) {
    // A null parent means the canvas itself. The image is what gives a ray something to hit; pass
    // false for a bare rectangle.
    GameObject& o = scene->createObject(name, parent ? parent : canvas);
    auto& t = o.add<RectTransform>();
    t.anchorMin = aMin;
    t.anchorMax = aMax;
    t.pivot = pivot;
    t.anchoredPosition = pos;
    t.sizeDelta = size;
    if (image) o.add<Image>();
    return o;
  }
  // Keeps the order of the ray cast, so comparing the lists checks the stacking as well as the
  // hits.
  std::vector<std::string> hitsAt(glm::vec2 p) {
    std::vector<std::string> names;
    for (auto& h : RaycastUI(p)) names.push_back(h.gameObject ? h.gameObject->name() : "(gone)");
    return names;
  }
  // Binds the target and operation directly. With dynamic set the method gets the value the event
  // carries; without it, the argument stored in the listener.
  Listener listener(UiRecorder& r, const char* op, ArgKind kind, bool dynamic) {
    Listener l;
    l.target = &r;
    l.op = r.type().op(op, kind);
    l.dynamic = dynamic;
    l.text = std::string("Recorder/UiTestRecorder.") + op;
    return l;
  }
};

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.width, want.width, 1e-4) << what;
  EXPECT_NEAR(got.height, want.height, 1e-4) << what;
}

// The size is the anchors' span of the parent plus sizeDelta, and anchoredPosition sets the pivot
// relative to the anchors. For the top-right case the pivot is at (795, 595), and the 20 x 10 box
// hangs down and left of it from (775, 585). With a margin, 800 - 20 leaves 780, centred from x =
// 10.
TEST(UiRect, PlacementFromAnchorsPivotPositionAndSize) {
  struct Case {
    const char* what;
    glm::vec2 aMin, aMax, pivot, pos, size;
    Rect canvasRect;  // in the 800 x 600 canvas
    // Its corner is minus the pivot times the size: a pivot of 0.5 on 100 x 50 starts at (-50,
    // -25).
    Rect local;       // relative to the pivot
  };
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}, {-50, -25, 100, 50}},
      {"offset from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {360, 255, 100, 50}, {-50, -25, 100, 50}},
      {"bottom-left anchors and pivot", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {32, 32}, {30, 40, 32, 32}, {0, 0, 32, 32}},
      {"top-right anchor, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 10}, {775, 585, 20, 10}, {-20, -10, 20, 10}},
      {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 800, 600}, {-400, -300, 800, 600}},
      {"stretched with a margin of 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 780, 580}, {-390, -290, 780, 580}},
      {"stretched across, fixed height at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 40}, {0, 0, 800, 40}, {-400, 0, 800, 40}},
  };
  for (const Case& c : cases) {
    Harness h;
    GameObject& o = h.ui("Box", nullptr, c.pos, c.size, false, c.aMin, c.aMax, c.pivot);
    h.start();
    Rect got;
    ASSERT_TRUE(o.get<RectTransform>()->canvasRect(got)) << c.what;
    expectRect(got, c.canvasRect, c.what);
    expectRect(o.get<RectTransform>()->rect(), c.local, c.what);
  }
}

// Rectangles are worked out when asked for: the changes of scale factor below show at once, with
// no frame in between.
TEST(UiRect, ChildrenArePlacedInTheirParentsRectangleAndScaled) {
  Harness h;
  GameObject& panel = h.ui("Panel", nullptr, {0, 0}, {200, 100}, false, {0, 0}, {0, 0}, {0, 0});  // 0,0..200,100
  GameObject& icon = h.ui("Icon", &panel, {50, 20}, {32, 32}, false, {0, 0}, {0, 0});           // centre at 50,20
  GameObject& plain = h.scene->createObject("Plain", &panel);                                   // no rectangle of its own
  // Anchored to the top-right corner of Panel at (200, 100), since Plain has no rectangle; half of
  // 10 back from there is (195, 95).
  GameObject& inPlain = h.ui("InPlain", &plain, {0, 0}, {10, 10}, false, {1, 1}, {1, 1});
  // 32 becomes 64 and the pivot stays at (50, 20), so the corner moves to (18, -12), outside the
  // panel, and is not clipped.
  icon.setLocalScale({2, 2, 1});
  GameObject& outside = h.scene->createObject("NoCanvas");
  outside.add<RectTransform>();
  h.start();
  Rect r;
  ASSERT_TRUE(icon.get<RectTransform>()->canvasRect(r));
  expectRect(r, {50 - 32, 20 - 32, 64, 64}, "a scale of 2 grows the icon about its pivot");
  ASSERT_TRUE(inPlain.get<RectTransform>()->canvasRect(r));
  expectRect(r, {195, 95, 10, 10}, "an object without a rectangle passes its parent's on");
  EXPECT_FALSE(outside.get<RectTransform>()->canvasRect(r)) << "outside any canvas there is no rectangle";
  Image& onIcon = icon.add<Image>();
  EXPECT_EQ(onIcon.rectTransform().get(), icon.get<RectTransform>());
  // The canvas object has no RectTransform, so the reference is empty and using it throws instead
  // of reading through null.
  EXPECT_THROW((void)h.canvas->add<Image>().rectTransform()->rect(), MissingReference) << "a canvas has no rectangle of its own";
  Canvas* c = h.canvas->get<Canvas>();
  c->scaleFactor = 2.0f;
  ASSERT_TRUE(panel.get<RectTransform>()->canvasRect(r));
  expectRect(r, {0, 0, 200, 100}, "canvas units do not change with the scale factor");
  // 800 x 600 pixels at 2 pixels a unit.
  expectRect(c->rect(), {0, 0, 400, 300}, "the canvas is the screen in its units");
}

// Children lie over their parent, and a later sibling with all its children lies over an earlier
// one, which puts Front above BackChild. The points peel the layers off: at x = 480 the two small
// children are passed, and at 550 Front, which ends at 500, is passed too.
TEST(UiRaycast, HitsComeTopmostFirstAndOnlyFromWhatCanBeHit) {
  Harness h;
  GameObject& back = h.ui("Back", nullptr, {0, 0}, {400, 400});
  h.ui("BackChild", &back, {0, 0}, {100, 100});
  GameObject& front = h.ui("Front", nullptr, {0, 0}, {200, 200});  // later sibling: over Back and its child
  h.ui("FrontChild", &front, {0, 0}, {50, 50});
  // This and the next two are larger than all the rest and come later, so if being inactive, not a
  // target or disabled failed to rule one out, it would appear in the lists for the centre.
  h.ui("Hidden", nullptr, {0, 0}, {500, 500}).SetActive(false);
  h.ui("NoTarget", nullptr, {0, 0}, {500, 500}).get<Image>()->raycastTarget = false;
  h.ui("Disabled", nullptr, {0, 0}, {500, 500}).get<Image>()->setEnabled(false);
  GameObject& label = h.ui("Label", nullptr, {300, 0}, {100, 100}, false);
  label.add<Text>();
  // It lies over Label in the same place; without an image or text it must not keep the ray from
  // the label.
  h.ui("Frame", nullptr, {300, 0}, {100, 100}, false);  // a rectangle with nothing to hit
  h.start();
  const glm::vec2 centre{400, 300};
  EXPECT_EQ(h.hitsAt(centre), (std::vector<std::string>{"FrontChild", "Front", "BackChild", "Back"}));
  EXPECT_EQ(h.hitsAt({400 + 80, 300}), (std::vector<std::string>{"Front", "Back"}));
  EXPECT_EQ(h.hitsAt({400 + 150, 300}), (std::vector<std::string>{"Back"}));
  EXPECT_EQ(h.hitsAt({400 + 300, 300}), (std::vector<std::string>{"Label"})) << "labels are hit too";
  EXPECT_TRUE(h.hitsAt({10, 10}).empty());
  // One entry is there beforehand, so four hits at the centre make five; a call that cleared the
  // vector first would leave four.
  std::vector<RaycastResult> appended(1);
  RaycastAll(centre, appended);
  EXPECT_EQ(appended.size(), 5u) << "results are appended";
}

// Both canvases have the same screen size, so Over and Under share the centre and only the sorting
// order decides which comes first.
TEST(UiRaycast, HigherCanvasesAreOnTopAndMasksClip) {
  Harness h;
  h.ui("Under", nullptr, {0, 0}, {100, 100});
  GameObject& overlay = h.scene->createObject("Overlay");
  auto& oc = overlay.add<Canvas>();
  oc.screenSize = {800, 600};
  oc.sortingOrder = 5;
  h.ui("Over", &overlay, {0, 0}, {100, 100});
  GameObject& view = h.ui("View", nullptr, {-300, 0}, {100, 100}, false);
  view.add<RectMask2D>();
  // View covers x from 50 to 150 and Content from -50 to 250. The point at 220 is therefore on the
  // content but outside the mask.
  h.ui("Content", &view, {0, 0}, {300, 300});  // reaches beyond the view
  h.start();
  EXPECT_EQ(h.hitsAt({400, 300}), (std::vector<std::string>{"Over", "Under"}));
  EXPECT_EQ(h.hitsAt({100, 300}), (std::vector<std::string>{"Content"})) << "inside the view";
  EXPECT_TRUE(h.hitsAt({100 + 120, 300}).empty()) << "content outside the view is clipped";
}

// TapUI returns the topmost object under the point, which need not be the one that answers: the
// tap climbs from there to a button among its parents. Cover has no button above it, so the tap
// ends there and does not fall through to the button beneath.
TEST(UiTap, PressesOnlyAnUncoveredInteractableButton) {
  Harness h;
  GameObject& rec = h.scene->createObject("Recorder");
  UiRecorder& r = rec.add<UiRecorder>();
  auto button = [&](const std::string& name, glm::vec2 pos) -> Button& {
    GameObject& o = h.ui(name, nullptr, pos, {100, 40});
    // The label is a child and so lies over the button's image; a tap in the middle has to climb
    // one step to reach the button.
    h.ui(name + "Label", &o, {0, 0}, {80, 30}, false).add<Text>();
    Button& b = o.add<Button>();
    b.onClick.listeners.push_back(h.listener(r, "Clicked", ArgKind::None, false));
    return b;
  };
  button("Open", {-200, 0});
  button("Covered", {0, 0});
  h.ui("Cover", nullptr, {0, 0}, {120, 60});  // drawn after the button, over it
  Button& locked = button("Locked", {200, 0});
  locked.interactable = false;
  h.start();

  EXPECT_EQ(TapUI({400 - 200, 300})->name(), "OpenLabel") << "the label on the button is what is touched";
  EXPECT_EQ(r.clicks, 1) << "the tap reaches the button above the label";
  EXPECT_EQ(TapUI({400, 300})->name(), "Cover");
  EXPECT_EQ(r.clicks, 1) << "a covered button is not pressed";
  TapUI({400 + 200, 300});
  EXPECT_EQ(r.clicks, 1) << "a button that is not interactable is not pressed";
  EXPECT_EQ(TapUI({5, 5}), nullptr);
  locked.setInteractable(true);
  TapUI({400 + 200, 300});
  EXPECT_EQ(r.clicks, 2);
  // The timeline line is the kind, the path and the detail, here from the tap made after Locked
  // was made interactable.
  EXPECT_NE(std::find(h.lines.begin(), h.lines.end(), "button Canvas/Locked clicked"), h.lines.end());
}

// A value is clamped before it is compared with the old one, and listeners hear of it only when
// the result differs. With two listeners each real change adds two entries to the recorder.
TEST(UiSlider, KeepsItsValueInRangeAndReportsChanges) {
  Harness h;
  UiRecorder& r = h.scene->createObject("Recorder").add<UiRecorder>();
  GameObject& o = h.ui("Volume", nullptr, {0, 0}, {200, 20});
  Slider& s = o.add<Slider>();
  s.value = 7.0f;  // as a scene might give it: out of range
  s.onValueChanged.listeners.push_back(h.listener(r, "Got", ArgKind::Float, true));
  Listener fixed = h.listener(r, "Got", ArgKind::Float, false);
  fixed.arg.f = 0.25f;
  s.onValueChanged.listeners.push_back(fixed);
  h.start();
  EXPECT_FLOAT_EQ(s.value, 1.0f) << "brought into range when enabled";
  EXPECT_TRUE(r.values.empty()) << "silently";

  struct Step {
    float set;
    float value;
    // The running total of recorded values, not the number added by this step.
    size_t reports;
  };
  // Setting 0.3 again reports nothing. NaN leaves the value at 0 and also stays silent, since
  // clamping alone would not catch a number that compares false with everything. 9 ends at the
  // upper limit of 1.
  const Step steps[] = {{0.3f, 0.3f, 2}, {0.3f, 0.3f, 2}, {-4.0f, 0.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 4},
                        {9.0f, 1.0f, 6}};
  for (const Step& st : steps) {
    s.setValue(st.set);
    EXPECT_FLOAT_EQ(s.value, st.value) << "set " << st.set;
    EXPECT_EQ(r.values.size(), st.reports) << "set " << st.set;
  }
  EXPECT_EQ(r.values, (std::vector<float>{0.3f, 0.25f, 0.0f, 0.25f, 1.0f, 0.25f})) << "the value, or the listener's own argument";

  // The smaller limit counts as the lower one, whichever field holds it. 4.6 lies between 0 and 10
  // and rounds to 5.
  s.minValue = 10.0f;  // reversed limits still clamp
  s.maxValue = 0.0f;
  s.wholeNumbers = true;
  s.setValue(4.6f);
  EXPECT_FLOAT_EQ(s.value, 5.0f);
  // The limits are now 10 and -1, which still contain 5, so nothing moves.
  s.setMaxValue(-1.0f);
  EXPECT_FLOAT_EQ(s.value, 5.0f);
  // With 2 and -1 the upper end is 2, which pulls 5 down.
  s.setMinValue(2.0f);
  EXPECT_FLOAT_EQ(s.value, 2.0f) << "a new limit pulls the value in";
}

// A view wired to its content and two scrollbars, already started. The hidden part is 1000 - 200 =
// 800 wide and 500 - 100 = 400 high, which is how far the content can travel. The pointers belong
// to objects in h's scene and are good only as long as h is.
struct ScrollView {
  Harness h;
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  ScrollRect* scroll = nullptr;
  Scrollbar* hbar = nullptr;
  Scrollbar* vbar = nullptr;
  ScrollView() {
    // A 200 x 100 view at the canvas's lower-left corner over content of 1000 x 500.
    view = &h.ui("View", nullptr, {0, 0}, {200, 100}, true, {0, 0}, {0, 0}, {0, 0});
    view->add<RectMask2D>();
    content = &h.ui("Map", view, {0, 0}, {1000, 500}, true, {0, 0}, {0, 0}, {0, 0});
    hbar = &h.ui("HBar", nullptr, {0, -200}, {200, 10}).add<Scrollbar>();
    vbar = &h.ui("VBar", nullptr, {200, -200}, {10, 100}).add<Scrollbar>();
    scroll = &view->add<ScrollRect>();
    scroll->content = content->get<RectTransform>();
    scroll->horizontalScrollbar = hbar;
    scroll->verticalScrollbar = vbar;
    h.start();
  }
  // The content is anchored by its lower-left corner, so this runs from 0 at the left end to -800
  // at the right end.
  float contentX() const { return content->get<RectTransform>()->anchoredPosition.x; }
};

// Bar and view are tied both ways: setting the bar moves the content, and setting the view's
// position moves the bar. Both work on the clamped value, so -0.2 puts the content at 0 and 3 puts
// it at -800.
TEST(UiScroll, ScrollbarValuesStayWithinZeroAndOne) {
  ScrollView v;
  const float cases[][2] = {{0.5f, 0.5f}, {-0.2f, 0.0f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {0.25f, 0.25f}};
  for (auto& c : cases) {
    v.hbar->setValue(c[0]);
    EXPECT_FLOAT_EQ(v.hbar->value, c[1]) << "set " << c[0];
    EXPECT_NEAR(v.scroll->horizontalNormalizedPosition(), c[1], 1e-5) << "the view follows its scrollbar";
    EXPECT_NEAR(v.contentX(), -800.0f * c[1], 1e-3) << "content moves by the hidden width";
  }
  // Centring a marker as the map view does: set x / M, read it back, correct by the view's share.
  const float M = 1000.0f, V = 200.0f;
  // The correction can push past either end. For 0 it asks for 0 - 0.2 x 0.5 = -0.1, and for 990
  // it asks for 0.99 + 0.098 = 1.088; both must come back in range. 1400 lies beyond the map and
  // is already clamped to 1 by the first call.
  for (float x : {0.0f, 40.0f, 500.0f, 990.0f, 1400.0f}) {
    v.hbar->setValue(x / M);
    const float s = v.hbar->value;
    v.hbar->setValue(s - (V / M) * (0.5f - s));
    EXPECT_GE(v.hbar->value, 0.0f) << x;
    EXPECT_LE(v.hbar->value, 1.0f) << x;
  }
  v.scroll->setVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(v.vbar->value, 0.5f) << "moving the view moves its scrollbar";
  Scrollbar& late = v.h.ui("LateBar", nullptr, {0, 0}, {10, 10}).add<Scrollbar>();
  v.scroll->verticalScrollbar = &late;
  // The bar was swapped by plain assignment to the field, and this frame lets the view take notice
  // before the new bar is used.
  v.h.rt.frame();
  late.setValue(1.0f);
  EXPECT_NEAR(v.scroll->verticalNormalizedPosition(), 1.0f, 1e-5) << "a scrollbar given later scrolls the view too";
  // The visible share of the height, 100 / 500.
  EXPECT_NEAR(v.vbar->size, 0.2f, 1e-5) << "a fifth of the content is visible";
}

// The fling is negative because content moves left as the view goes right. It starts from the
// middle, with 400 units of room before the bound at -800, so movement and slowing can be seen.
TEST(UiScroll, InertiaCarriesAFlingOnAndTheWheelObeysSensitivity) {
  ScrollView v;
  v.scroll->setHorizontalNormalizedPosition(0.5f);  // content at -400
  v.scroll->fling({-300.0f, 0.0f});
  for (int i = 0; i < 30; ++i) v.h.rt.frame();
  const float after = v.contentX();
  EXPECT_LT(after, -400.0f - 50.0f) << "still moving after it was let go";
  EXPECT_LT(std::fabs(v.scroll->velocity.x), 300.0f) << "slowing down";
  EXPECT_GE(after, -800.0f) << "within the content's bounds";

  // From here on a fling must not move the content, which the comparison across one frame checks.
  v.scroll->setInertia(false);
  v.scroll->fling({-300.0f, 0.0f});
  const float still = v.contentX();
  v.h.rt.frame();
  EXPECT_FLOAT_EQ(v.contentX(), still) << "without inertia the content stops when let go";

  // Starts from the middle so that the wheel has room either way; at an end, clamping could hide
  // the movement. The check below asks only that y changes, not in which direction.
  v.scroll->setVerticalNormalizedPosition(0.5f);  // content y at -200
  const float y0 = v.content->get<RectTransform>()->anchoredPosition.y;
  // The middle of the view, which covers (0, 0) to (200, 100); the wheel acts on the view under
  // the pointer.
  v.h.rt.input().setPointer({100, 50});
  v.h.rt.input().setAxis("Mouse ScrollWheel", 10.0f);
  v.h.rt.frame();
  const float y1 = v.content->get<RectTransform>()->anchoredPosition.y;
  EXPECT_NE(y1, y0) << "the wheel scrolls the view under the pointer";
  v.scroll->setScrollSensitivity(0.0f);
  v.h.rt.frame();
  EXPECT_FLOAT_EQ(v.content->get<RectTransform>()->anchoredPosition.y, y1) << "sensitivity 0: the wheel does nothing";
}

}  // namespace

namespace {

// Names given as plain text are looked up at start(). A picture name that is not found leaves a
// null picture and a warning, and an unknown alignment also gives a warning; neither stops the
// scene.
TEST(UiLabelsAndImages, SceneNamesAreCheckedWhenTheyWake) {
  Harness h;
  // The harness already records each event with its subject between kind and detail. This adds a
  // line with the detail right after the word warning; the search below accepts either form.
  h.rt.timeline.addSink([&h](const TimelineEvent& e) {
    if (e.kind == "warning") h.lines.push_back("warning " + e.detail);
  });
  Texture2D tex(8, 8);
  tex.name = "icons";
  auto lock = std::make_unique<Sprite>();
  lock->name = "lock";
  lock->texture = &tex;
  lock->rect = {0, 0, 8, 8};
  // The assets take over the sprite, so its address is taken from what add returns, the moved
  // pointer being empty by then.
  const Sprite* lockPtr = &h.content.assets().add(std::move(lock));
  Image& named = *h.ui("Lock", nullptr, {0, 0}, {10, 10}).get<Image>();
  named.sprite = "lock";
  Image& unknown = *h.ui("Other", nullptr, {0, 0}, {10, 10}).get<Image>();
  unknown.sprite = "nothing";
  Text& odd = h.scene->createObject("Odd", h.canvas).add<Text>();
  odd.alignment = "Centre";
  h.start();
  EXPECT_EQ(named.picture, lockPtr) << "a picture name is found among the assets";
  EXPECT_EQ(unknown.picture, nullptr);
  // Looks for a part of the message in lines that begin with warning, so the same words in another
  // kind of event do not count.
  auto warned = [&](const std::string& part) {
    return std::any_of(h.lines.begin(), h.lines.end(), [&](const std::string& e) { return e.rfind("warning", 0) == 0 && e.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(warned("no picture named 'nothing'"));
  EXPECT_TRUE(warned("unknown alignment 'Centre'"));
  EXPECT_TRUE(Text::validAlignment("MiddleCenter"));
  // Clearing the picture must clear its name too, or the two would disagree about what is shown.
  named.setSprite(nullptr);
  EXPECT_EQ(named.sprite, "");
  odd.setFont(nullptr);
  EXPECT_EQ(odd.font, "Arial.ttf") << "no font means the built-in one";
}

}  // namespace
