// Hot reload of a live scene: a changed file is read again with the player kept
// where they stand; a broken one leaves the old scene running and says where.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "host/platform/render.hpp"
#include "host/platform/store.hpp"
#include "host/platform/texture.hpp"
#include "host/scene_reload.hpp"
#include "tests/support/world.hpp"

using namespace dread;
namespace fs = std::filesystem;

namespace {

// Drives SceneReload against a running world by changing files on disk and asking it to look
// again. The Reload tests take one scene text from the source tree, swap small pieces of it, write
// it over the world's scene file, then call check or poll and compare the outcome with the live
// scene. A first check has to see the files as loaded before an edit can count as a change. The
// picture test builds its own content folder and follows one texture through good and bad saves.
std::string fixture() {
  std::ifstream in(fs::path(DREAD_SOURCE_DIR) / "tests/content/scenes/edit_roundtrip.yaml");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Swaps the first occurrence only. A missing piece fails the test, since an edit that matched
// nothing would otherwise go unnoticed, but the text still comes back unchanged: gtest's ASSERT_
// macros cannot be used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class Reload : public ::testing::Test {
 protected:
  Reload()
      : w(test::ContentFiles{{{"edit_roundtrip", fixture()}},
                             "materials:\n  level_block: {color: [1, 1, 1, 1]}\n  level_floor: {color: [0, 0, 0, 1]}\n"}) {
    Diagnostics diags;
    EXPECT_TRUE(w.rt.loadSceneNow(0, diags));
    EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Unchanged);  // watches the scene as loaded
  }
  // Rewrites the scene file, its time a step later than any before.
  void rewrite(const std::string& text) {
    const fs::path file = w.content.sceneFile(0);
    const auto before = fs::last_write_time(file);
    // The temporary stream closes the file at the end of this statement, before the time is set; a
    // later flush would stamp it with the current time again. Two quick writes could otherwise
    // carry the same time.
    std::ofstream(file, std::ios::trunc) << text;
    fs::last_write_time(file, before + std::chrono::seconds(2));
  }
  // Finds the lamp anew on each call, so after a reload it reads the scene now running and not an
  // object of the old one.
  float range() { return w.get<Light>("Lamp").range; }

  test::World w;
  SceneReload reload{1.0};
};

}  // namespace

TEST_F(Reload, ReadsTheChangedFileAndKeepsThePlayerWhereTheyStand) {
  w.frames(5);
  w.at("Player").setPosition({3, 1, 5});
  w.frames(2);
  const glm::vec3 stood = w.at("Player").position();
  EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Unchanged);  // nothing written yet
  rewrite(replaced(fixture(), "range: 6", "range: 11"));
  EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Reloaded);
  EXPECT_EQ(range(), 11.0f);
  w.frames(5);
  EXPECT_LT(glm::length(w.at("Player").position() - stood), 0.05f);
  EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Unchanged);  // the reload itself is no change
  // A change the session made itself (a save of the inspector's edits) is taken as seen.
  rewrite(replaced(fixture(), "range: 6", "range: 12"));
  reload.acknowledge();
  EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Unchanged);
  EXPECT_EQ(range(), 11.0f);
  // A scene without the player object reloads as written.
  std::string renamed = replaced(fixture(), "  - name: Player\n    tag: Player\n", "  - name: Walker\n    tag: Untagged\n");
  // The view and playerObj entries refer to the player by name, so they have to follow the rename.
  renamed = replaced(replaced(renamed, "view: Player/Eye", "view: Walker/Eye"), "playerObj: Player", "playerObj: Walker");
  rewrite(renamed);
  EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Reloaded);
  EXPECT_EQ(w.live().find("Player"), nullptr);
  // This is the position written in the file: with no Player to match, the earlier spot is not
  // carried over to Walker.
  EXPECT_EQ(w.at("Walker").position(), glm::vec3(0, 1, 0));
}

TEST_F(Reload, ABrokenFileLeavesTheOldSceneRunningAndSaysWhere) {
  const Scene* before = &w.live();
  struct Case {
    std::string text;
    std::string error;  // the start of the first error, after the file's name
  };
  const Case cases[] = {
      {replaced(fixture(), "          range: 6\n", "          range: 6\n        type: Spot\n"), ":26:9: error: a component is written 'Type: {fields}' or just 'Type'"},
      {replaced(fixture(), "range: 6", "range: far"), ":29:18: error: Light.range expects a number, got 'far'"},
      {replaced(fixture(), "- Light: {type: Spot", "- Lihgt: {type: Spot"), ":30:9: error: unknown component type 'Lihgt'; did you mean 'Light'?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    rewrite(c.text);
    EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Failed);
    EXPECT_EQ(&w.live(), before);
    ASSERT_FALSE(reload.errors().empty());
    const std::string first = reload.errors().front();
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(first.rfind(w.content.sceneFile(0).string() + c.error, 0), 0u) << first;
    w.frames(2);  // the old scene runs on
    EXPECT_EQ(range(), 6.0f);
    EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Unchanged);  // not read again until it changes again
  }
  rewrite(replaced(fixture(), "range: 6", "range: 7"));
  EXPECT_EQ(reload.check(w.rt), SceneReload::Result::Reloaded);
  EXPECT_TRUE(reload.errors().empty());
  EXPECT_EQ(range(), 7.0f);
}

TEST_F(Reload, LooksAtTheFileOncePerInterval) {
  // The caller passes the time, so nothing has to wait. With an interval of 1.0, a look at 10.0
  // makes the next one due at 11.0, and 11.0 itself already counts as due.
  EXPECT_EQ(reload.poll(w.rt, 10.0), SceneReload::Result::Unchanged);
  rewrite(replaced(fixture(), "range: 6", "range: 8"));
  EXPECT_EQ(reload.poll(w.rt, 10.5), SceneReload::Result::Unchanged);  // not due yet
  EXPECT_EQ(range(), 6.0f);
  EXPECT_EQ(reload.poll(w.rt, 11.0), SceneReload::Result::Reloaded);
  EXPECT_EQ(range(), 8.0f);
}

// A picture of the asset list saved again while the game runs is shown as saved;
// one that cannot take its place (another size, not a picture) leaves the old one.
TEST(ReloadPictures, ReadsAPictureAgainInPlace) {
  const fs::path root = fs::temp_directory_path() / ("dread_reload_pictures_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "pictures");
  std::ofstream(root / "build.yaml") << "scenes: [wall]\n";
  std::ofstream(root / "assets.yaml") << "textures:\n  dot: pictures/dot.png\nmaterials:\n  dotted: {mainTexture: dot}\n";
  std::ofstream(root / "scenes/wall.yaml") << "objects:\n  - name: Wall\n    components: [MeshRenderer: {materials: [dotted]}]\n";
  const fs::path png = root / "pictures/dot.png";
  // Writes a square picture of one colour. Whether the file exists, and its time, must be read
  // before writePng replaces it; a later save is then stamped two seconds after the earlier one.
  const auto save = [&](int side, glm::vec4 colour) {
    Texture2D t(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) t.SetPixel(x, y, colour);
    t.Apply();
    const bool had = fs::exists(png);
    const auto before = had ? fs::last_write_time(png) : fs::file_time_type{};
    ASSERT_TRUE(t.writePng(png));
    if (had) fs::last_write_time(png, before + std::chrono::seconds(2));
  };
  save(2, {1, 0, 0, 1});
  {
    Content content;
    Diagnostics diags;
    ASSERT_TRUE(content.load(root, diags)) << (diags.empty() ? "" : diags[0].format());
    Store store(":memory:");
    Runtime rt(content, store);
    ASSERT_TRUE(rt.loadSceneNow(0, diags));
    // Held across the reloads below: new pixels seen through this reference show that the same
    // texture object was refilled, not swapped for another.
    const Texture2D& dot = *content.assets().find<Texture2D>("dot");
    SceneReload reload;
    EXPECT_EQ(reload.check(rt), SceneReload::Result::Unchanged);
    save(2, {0, 0, 1, 1});
    const int applies = dot.applyCount();
    EXPECT_EQ(reload.check(rt), SceneReload::Result::Reloaded);
    ASSERT_EQ(reload.read().size(), 1u);
    EXPECT_EQ(reload.read()[0], png);
    EXPECT_EQ(dot.shownPixel(1, 1), glm::vec4(0, 0, 1, 1));
    EXPECT_GT(dot.applyCount(), applies);  // a view uploads it again
    struct Case {
      // Deferred so that each bad file is written in its own turn; written up front, the second
      // would overwrite the first before a check saw it.
      std::function<void()> write;
      std::string error;
    };
    const Case cases[] = {
        {[&] { save(4, {0, 1, 0, 1}); }, "the picture is now 4 x 4 pixels, was 2 x 2"},
        {[&] {
           const auto before = fs::last_write_time(png);
           std::ofstream(png, std::ios::trunc) << "not a picture";
           fs::last_write_time(png, before + std::chrono::seconds(2));
         },
         "not a readable picture"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.error);
      c.write();
      EXPECT_EQ(reload.check(rt), SceneReload::Result::Failed);
      // Exactly one on the second round too: errors of an earlier check do not pile up.
      ASSERT_EQ(reload.errors().size(), 1u);
      EXPECT_EQ(reload.errors()[0].rfind(png.string() + ": error: ", 0), 0u) << reload.errors()[0];
      EXPECT_NE(reload.errors()[0].find(c.error), std::string::npos) << reload.errors()[0];
      EXPECT_EQ(dot.shownPixel(1, 1), glm::vec4(0, 0, 1, 1));
    }
    save(2, {0, 1, 0, 1});
    EXPECT_EQ(reload.check(rt), SceneReload::Result::Reloaded);
    EXPECT_TRUE(reload.errors().empty());
    EXPECT_EQ(dot.shownPixel(0, 0), glm::vec4(0, 1, 0, 1));
  }
  fs::remove_all(root);
}
