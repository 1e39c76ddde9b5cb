// Scene files and scene loading: every error of a file reported with its place,
// nothing half-loaded, only manifest names load, and loads wait for the frame's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/files/scenefile.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"
#include "host/platform/ui.hpp"

using namespace dread;
namespace fs = std::filesystem;

namespace {

// Checks scene files at two levels, using this small component as the thing the files describe.
// The SceneFile tests write text into a temporary folder and call loadSceneFile or Content::load
// directly, then compare the collected diagnostics. The SceneLoading tests run a world of three
// scenes, where LoadByName only files a request and the next frame either carries it out or turns
// it into warnings. The component's members cover the kinds of value a file can get wrong:
// references, numbers, an event and a member that files may not set.
class Loader : public Behaviour {
 public:
  void LoadByName(std::string name) {
    SceneManager::LoadScene(name);
    afterRequest = true;  // the request returns at once; the rest of the call runs
  }
  void Noop() {}
  Ref<GameObject> target;
  Ref<Text> label;
  int32_t count = 0;
  float speed = 1.0f;
  Event onDone;
  bool afterRequest = false;
};

}  // namespace

// Scene files write this component as TestLoader. The registration decides what a file may do with
// each member: a field can be set, a state is refused with 'cannot be set in a scene', and an op
// can be named by an event, as in Driver/TestLoader.Noop.
DREAD_REGISTER_AS(Loader, "TestLoader") {
  r.field(DREAD_NAMED(Loader, target))
      .field(DREAD_NAMED(Loader, label))
      .field(DREAD_NAMED(Loader, count))
      .field(DREAD_NAMED(Loader, speed))
      .field(DREAD_NAMED(Loader, onDone))
      .state(DREAD_NAMED(Loader, afterRequest))
      .op(DREAD_NAMED(Loader, LoadByName))
      .op(DREAD_NAMED(Loader, Noop));
}

namespace {

struct TempContent {
  fs::path root;
  TempContent() {
    // The process id and test name keep tests that run side by side out of each other's folders.
    // current_test_info() is null outside a running test, so a TempContent has to be created
    // inside one.
    root = fs::path(testing::TempDir()) / ("dread-scenes-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
  }
  ~TempContent() { fs::remove_all(root); }
  void write(const std::string& rel, const std::string& text) {
    std::ofstream(root / rel) << text;
  }
};

const char* kGood = R"(objects:
  - name: Label
    components:
      - Text: {text: "start"}
  - name: Driver
    components:
      - TestLoader: {target: Label, label: Label, count: 3, onDone: [Driver/TestLoader.Noop]}
)";

// Every line below holds one mistake; all of them must be reported in one run.
const char* kBroken = R"(objects:
  - name: A
    components:
      - NoSuchBehaviour: {}
      - TestLoader: {count: 2.5}
      - TestLoader: {speed: fast}
      - TestLoader: {target: Nowhere/Thing}
      - TestLoader: {label: A}
      - TestLoader: {colour: 3}
      - TestLoader: {onDone: [A/TestLoader.Nope]}
      - TestLoader: {afterRequest: true}
  - name: B
    bogus: 1
)";

struct ErrorCase {
  int line;
  // Counted from 1, at the faulty part itself. Before 2.5 stand six spaces, '- ', 'TestLoader: ',
  // '{' and 'count: ', which is 6 + 2 + 12 + 1 + 7 = 28 characters, so it is at 29. An unknown
  // field is placed at its name instead, at 22.
  int column;
  const char* says;
};

TEST(SceneFile, ReportsEveryErrorOfAFileWithLineAndColumn) {
  TempContent c;
  c.write("scenes/broken.yaml", kBroken);
  Content content;
  Diagnostics diags;
  auto scene = loadSceneFile(c.root / "scenes/broken.yaml", "broken", 0, content, diags);
  EXPECT_EQ(scene, nullptr) << "nothing is half-loaded";
  const ErrorCase cases[] = {
      {4, 9, "unknown component type 'NoSuchBehaviour'"},
      {5, 29, "TestLoader.count expects an integer, got '2.5'"},
      {6, 29, "TestLoader.speed expects a number, got 'fast'"},
      {7, 30, "no object at path 'Nowhere/Thing'"},
      {8, 29, "'A' has no Text"},
      {9, 22, "TestLoader has no field 'colour'"},
      {10, 31, "TestLoader has no operation 'Nope'"},
      {11, 22, "cannot be set in a scene"},
      {13, 5, "unknown object key 'bogus'"},
  };
  // Has to stop the test on a different count, because the loop below uses one index for both
  // lists and could run past the end of cases.
  ASSERT_EQ(diags.size(), std::size(cases));
  for (size_t i = 0; i < diags.size(); ++i) {
    SCOPED_TRACE(diags[i].format());
    EXPECT_EQ(diags[i].line, cases[i].line);
    EXPECT_EQ(diags[i].column, cases[i].column);
    EXPECT_NE(diags[i].message.find(cases[i].says), std::string::npos);
    EXPECT_EQ(diags[i].format().rfind((c.root / "scenes/broken.yaml").string() + ":", 0), 0u);
  }
}

TEST(SceneFile, MalformedYamlIsReportedWithItsPlace) {
  TempContent c;
  c.write("scenes/bad.yaml", "objects:\n  - name: [unclosed\n");
  Content content;
  Diagnostics diags;
  EXPECT_EQ(loadSceneFile(c.root / "scenes/bad.yaml", "bad", 0, content, diags), nullptr);
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_GT(diags[0].line, 0);
}

TEST(SceneFile, ManifestRefusesNamesThatCouldBecomePaths) {
  TempContent c;
  c.write("build.yaml", "scenes: [menu, ../escape, \"a b\", menu]\n");
  c.write("scenes/menu.yaml", kGood);
  Content content;
  Diagnostics diags;
  EXPECT_FALSE(content.load(c.root, diags));
  ASSERT_EQ(diags.size(), 3u);
  EXPECT_NE(diags[0].message.find("'../escape'"), std::string::npos);
  EXPECT_NE(diags[1].message.find("'a b'"), std::string::npos);
  EXPECT_NE(diags[2].message.find("listed twice"), std::string::npos);
  // Of the four entries three are refused, in file order, and the first menu stays listed even
  // though load as a whole reports failure.
  EXPECT_EQ(content.scenes(), (std::vector<std::string>{"menu"}));
}

// A game of three scenes, the first running; the last does not load.
struct Running : test::World {
  Running()
      : test::World(test::ContentFiles{.scenes = {{"first", kGood}, {"second", "objects:\n  - name: Second\n"}, {"broken", kBroken}}}) {
    Diagnostics d;
    EXPECT_TRUE(rt.loadSceneNow(0, d));
  }
  // Call it only while the first scene runs: the second has no Driver to find. The reference
  // belongs to that scene's object, so don't use it once a frame has changed the scene.
  Loader& loader() { return *rt.scene()->find("Driver")->get<Loader>(); }
};

TEST(SceneLoading, ARequestReturnsAtOnceAndTheSceneChangesAfterTheFrame) {
  Running r;
  r.rt.frame();
  Loader& l = r.loader();
  EXPECT_EQ(l.label->text(), "start");
  EXPECT_EQ(l.count, 3);
  l.LoadByName("second");
  EXPECT_TRUE(l.afterRequest);
  EXPECT_EQ(r.rt.scene()->name(), "first");
  r.rt.frame();
  EXPECT_EQ(r.rt.scene()->name(), "second");
  EXPECT_EQ(SceneManager::activeBuildIndex(), 1);
}

TEST(SceneLoading, NamesOutsideTheManifestAndBrokenScenesAreRefused) {
  Running r;
  r.rt.frame();
  r.loader().LoadByName("../../etc/passwd");
  r.rt.frame();
  EXPECT_EQ(r.rt.scene()->name(), "first");
  ASSERT_FALSE(r.warnings().empty());
  EXPECT_NE(r.warnings().back().find("not in the build manifest"), std::string::npos);
  r.clearEvents();
  r.loader().LoadByName("broken");
  r.rt.frame();
  EXPECT_EQ(r.rt.scene()->name(), "first") << "a scene with errors never replaces the current one";
  // One warning for each of the nine mistakes in kBroken. The events were cleared before this
  // request, so the refusal of the earlier name is not counted.
  EXPECT_EQ(r.warnings().size(), 9u);
}

}  // namespace
