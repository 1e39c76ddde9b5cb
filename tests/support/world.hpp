#pragma once
// The shared test world: the content, the store and the runtime of one run,
// made in one place, with scenes built in code or read from YAML text and
// frames stepped. A test's own fixture derives from it and adds what it records.
//
//   test::World w;
//   w.load(R"(objects: [{name: A, components: [Text: {text: hi}]}])");  // or build *w.scene, then w.start()
//   w.frames(3);
//   EXPECT_EQ(w.get<Text>("A").text(), "hi");
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/files/content.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

namespace dread::test {

// A content folder written for one test: the manifest lists `scenes` in build
// order (a scene without text is an empty one), `assets` is assets.yaml and
// `build` more lines of build.yaml. Removed with the world.
struct ContentFiles {
  std::vector<std::pair<std::string, std::string>> scenes;  // name, YAML text
  std::string assets = {};
  std::string build = {};
};

// Run settings with another frame time, the one most tests change.
RunSettings frameTime(double seconds);

class World {
 public:
  explicit World(RunSettings settings = {}, std::string storePath = ":memory:");
  explicit World(const ContentFiles& files, RunSettings settings = {}, std::string storePath = ":memory:");
  virtual ~World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A scene built in code: objects are added to `*scene`, then start() makes it
  // live. The world begins with an empty one named "test"; newScene makes another.
  Scene& newScene(std::string name, int buildIndex = 0);
  Scene& start();
  // A scene read from YAML text and started; a scene with errors fails the
  // test with every message and throws, so nothing runs on half a scene.
  Scene& load(std::string_view yaml, std::string name = "test", int buildIndex = 0);
  // The same text read without starting anything: the errors, formatted.
  std::vector<std::string> errorsOf(std::string_view yaml);

  void frame() { rt.frame(); }
  void frames(int n);
  void until(double unscaledSeconds);  // frames until the run's unscaled time reaches it

  Scene& live();                            // the current scene (fails the test without one)
  GameObject& at(std::string_view path);  // an object of the current scene by path
  template <class T>
  T& get(std::string_view path) {
    T* c = at(path).template get<T>();
    if (!c) failMissing(path, "component");
    return *c;
  }

  // What the timeline reported since the world began (or the last clear).
  std::vector<std::string> details(std::string_view kind) const;  // "SUBJECT DETAIL" of one kind
  std::vector<std::string> warnings() const { return only("warning"); }
  std::vector<std::string> logs() const { return only("log"); }
  void clearEvents() { events.clear(); }

  // The content folder written for the test, if any; removed after the runtime has gone.
  struct Folder {
    std::filesystem::path path;
    ~Folder();
  } folder;
  const std::filesystem::path& root = folder.path;
  Content content;
  Store store;
  Runtime rt;
  std::vector<TimelineEvent> events;
  std::unique_ptr<Scene> pending = std::make_unique<Scene>("test", 0);
  Scene* scene = pending.get();  // the scene being built, then the live one

 private:
  Content& loaded(const ContentFiles* files);
  std::vector<std::string> only(std::string_view kind) const;  // details alone
  [[noreturn]] static void failMissing(std::string_view path, const char* what);
};

}  // namespace dread::test
