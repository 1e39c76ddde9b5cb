// The on-screen controls and the HUD of every sample level on phone screens:
// at 16:9, 19.5:9, 20:9 and 4:3 (landscape, with a notch's safe area on the
// long ones) the HUD texts, the menus' buttons, the controls and the pause
// button lie inside the screen, and no control overlaps another or a HUD text. Rectangles come from
// the UI layout of the level as it stands after its first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "host/files/content.hpp"
#include "host/platform/store.hpp"
#include "host/platform/touch.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread {
namespace {

struct Screen {
  const char* name;
  glm::vec2 size;
  glm::vec4 insets;  // left, bottom, right, top
};
const Screen kScreens[] = {
    {"16:9", {1920, 1080}, {0, 0, 0, 0}},
    {"19.5:9", {2340, 1080}, {90, 0, 90, 0}},  // a notch on either long side, as the phone turns
    {"20:9", {2400, 1080}, {100, 0, 100, 0}},
    {"4:3", {2048, 1536}, {0, 0, 0, 0}},
};

struct Placed {
  std::string path;
  Rect r;  // screen pixels
};

Rect onScreen(const RectTransform& t) {
  Rect r;
  if (!t.canvasRect(r)) return {};
  const Canvas* c = t.gameObject().getInParents<Canvas>();
  const float s = c ? c->scale() : 1.0f;
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool inside(const Rect& a, const Rect& box) {
  constexpr float e = 0.5f;
  return a.x >= box.x - e && a.y >= box.y - e && a.x + a.width <= box.x + box.width + e &&
         a.y + a.height <= box.y + box.height + e;
}
std::string show(const Rect& r) {
  std::string out = "[";
  out.append(std::to_string(static_cast<int>(r.x))).append(", ").append(std::to_string(static_cast<int>(r.y)));
  out.append(", ").append(std::to_string(static_cast<int>(r.width))).append(" x ");
  return out.append(std::to_string(static_cast<int>(r.height))).append("]");
}

bool underButton(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->get<Button>() || p->get<TouchControl>()) return true;
  return false;
}

// A HUD text: a label on a screen canvas below the pause menu's, not a button's or a control's label, on an object
// whose parents are all switched on when the level starts (a menu's texts wait under a switched-off panel;
// a message may itself be off until it shows).
bool hudText(const GameObject& o) {
  const Canvas* c = o.getInParents<Canvas>();
  if (!c || c->sortingOrder >= 10 || underButton(o)) return false;
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

void collect(GameObject& o, std::vector<Placed>& texts, std::vector<Placed>& controls, std::vector<Placed>& areas,
             std::vector<Placed>& menus) {
  RectTransform* t = o.get<RectTransform>();
  if (t && o.get<Button>()) menus.push_back({o.path(), onScreen(*t)});
  if (t && o.get<Text>() && hudText(o)) texts.push_back({o.path(), onScreen(*t)});
  if (t && (o.get<TouchButton>() || o.name() == "Base")) controls.push_back({o.path(), onScreen(*t)});
  if (t && (o.get<TouchStick>() || o.get<TouchLookArea>())) areas.push_back({o.path(), onScreen(*t)});
  for (auto& c : o.children()) collect(*c, texts, controls, areas, menus);
}

TEST(TouchLayout, EveryLevelFitsAndNothingOverlapsOnPhoneScreens) {
  Content content;
  Diagnostics diags;
  ASSERT_TRUE(content.load(std::filesystem::path(DREAD_SOURCE_DIR) / "content", diags));
  int levels = 0;
  for (size_t i = 0; i < content.scenes().size(); ++i)
    for (const Screen& s : kScreens) {
      Store store(":memory:");
      RunSettings rs;
      rs.touch = true;
      rs.screen = s.size;
      rs.safeInsets = s.insets;
      Runtime rt(content, store, rs);
      Diagnostics d;
      ASSERT_TRUE(rt.loadSceneNow(static_cast<int>(i), d)) << content.scenes()[i];
      rt.frame();
      std::vector<Placed> texts, controls, areas, menus;
      for (auto& root : rt.scene()->roots()) collect(*root, texts, controls, areas, menus);
      std::string where = content.scenes()[i];
      where.append(" at ").append(s.name).append(": ");
      const Rect screen{0, 0, s.size.x, s.size.y};
      for (auto& m : menus) EXPECT_TRUE(inside(m.r, screen)) << where << "the button " << m.path << " " << show(m.r) << " is cut";
      if (controls.empty()) continue;  // a menu: no controls
      ++levels;
      const Rect safe{s.insets.x, s.insets.y, s.size.x - s.insets.x - s.insets.z, s.size.y - s.insets.y - s.insets.w};
      for (auto& t : texts) EXPECT_TRUE(inside(t.r, screen)) << where << t.path << " " << show(t.r) << " is cut";
      for (auto& c : controls) EXPECT_TRUE(inside(c.r, safe)) << where << c.path << " " << show(c.r) << " leaves the safe area";
      for (auto& a : areas) EXPECT_TRUE(inside(a.r, safe)) << where << a.path << " " << show(a.r) << " leaves the safe area";
      for (size_t a = 0; a < controls.size(); ++a) {
        for (size_t b = a + 1; b < controls.size(); ++b)
          EXPECT_FALSE(overlaps(controls[a].r, controls[b].r)) << where << controls[a].path << " overlaps " << controls[b].path;
        for (auto& t : texts)
          EXPECT_FALSE(overlaps(controls[a].r, t.r))
              << where << controls[a].path << " " << show(controls[a].r) << " overlaps " << t.path << " " << show(t.r);
      }
    }
  EXPECT_GE(levels, 4 * 10) << "every level has its controls";
}

}  // namespace
}  // namespace dread
