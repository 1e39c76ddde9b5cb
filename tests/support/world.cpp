/*
 * Builds a running test world, on empty content or on a content folder written to disk first, and
 * steps it while timeline events are copied into one shared list. A scene comes from `pending`,
 * which start() hands to the runtime, or straight from YAML text. Either way `scene` is then read
 * back from the runtime, so that it points at the live one. Lookups go through live(), which fails
 * the test and throws rather than hand on a null scene.
 */
#include "tests/support/world.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "host/files/scenefile.hpp"

namespace dread::test {

RunSettings frameTime(double seconds) {
  RunSettings s;
  s.frameTime = seconds;
  return s;
}

// The sink is added in the body because `events` is declared after `rt` and does not exist while
// the runtime is constructed. `content` is declared before both, so loaded() may fill it in the
// initialiser of `rt`.
World::World(RunSettings settings, std::string storePath)
    : store(std::move(storePath)), rt(loaded(nullptr), store, settings) {
  rt.timeline.addSink([this](const TimelineEvent& e) { events.push_back(e); });
}

World::World(const ContentFiles& files, RunSettings settings, std::string storePath)
    : store(std::move(storePath)), rt(loaded(&files), store, settings) {
  rt.timeline.addSink([this](const TimelineEvent& e) { events.push_back(e); });
}

World::Folder::~Folder() {
  if (path.empty()) return;
  // With an error code, a failed removal is ignored instead of throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Runs before the runtime is made, so that it starts on the finished content.
Content& World::loaded(const ContentFiles* files) {
  if (!files) return content;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "world";
  // Parameterised tests have slashes in their names, which would nest folders: "All/Doors.Open/0"
  // becomes "All_Doors.Open_0".
  for (char& c : name)
    if (c == '/') c = '_';
  // Other checkouts run the same tests at the same moment: a folder per process.
  folder.path = std::filesystem::path(::testing::TempDir()) /
                ("dread_world_" + std::to_string(::getpid()) + "_" + name);
  const auto& dir = folder.path;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream build(dir / "build.yaml");
  build << "scenes: [";
  for (size_t i = 0; i < files->scenes.size(); ++i) {
    const auto& [sceneName, text] = files->scenes[i];
    build << (i ? ", " : "") << sceneName;
    std::ofstream(dir / "scenes" / (sceneName + ".yaml")) << (text.empty() ? "objects: []\n" : text);
  }
  build << "]\n" << files->build;
  // Closed by hand so that the manifest is flushed before content.load reads it; the other files
  // are temporaries, closed at the end of their statements.
  build.close();
  if (!files->assets.empty()) std::ofstream(dir / "assets.yaml") << files->assets;
  Diagnostics d;
  if (!content.load(dir, d))
    for (const auto& e : d) ADD_FAILURE() << e.format();
  return content;
}

Scene& World::newScene(std::string name, int buildIndex) {
  pending = std::make_unique<Scene>(std::move(name), buildIndex);
  scene = pending.get();
  return *scene;
}

Scene& World::start() {
  // After an earlier start() or load() nothing is pending, so a further start() runs a fresh empty
  // scene.
  if (!pending) newScene("test");
  rt.startScene(std::move(pending));
  scene = rt.scene();
  return *scene;
}

Scene& World::load(std::string_view yaml, std::string name, int buildIndex) {
  Diagnostics d;
  auto s = loadSceneText(yaml, name + ".yaml", name, buildIndex, content, d);
  if (!s) {
    for (const auto& e : d) ADD_FAILURE() << e.format();
    throw std::runtime_error("the test scene did not load");
  }
  // Drops a scene still being built, so a later start() cannot bring it up.
  pending.reset();
  rt.startScene(std::move(s));
  scene = rt.scene();
  return *scene;
}

std::vector<std::string> World::errorsOf(std::string_view yaml) {
  Diagnostics d;
  auto s = loadSceneText(yaml, "test.yaml", "test", 0, content, d);
  std::vector<std::string> out;
  for (const auto& e : d) out.push_back(e.format());
  return out;
}

void World::frames(int n) {
  for (int i = 0; i < n; ++i) rt.frame();
}

// The tolerance absorbs rounding: ten steps of 0.1 can add up to 0.9999999999999999, which would
// otherwise cost an eleventh frame. A time already reached runs none.
void World::until(double unscaledSeconds) {
  while (rt.time.unscaledTime + 1e-9 < unscaledSeconds) rt.frame();
}

Scene& World::live() {
  if (!rt.scene()) {
    ADD_FAILURE() << "no scene is running";
    throw std::runtime_error("no scene is running");
  }
  return *rt.scene();
}

GameObject& World::at(std::string_view path) {
  GameObject* o = live().find(std::string(path));
  if (!o) failMissing(path, "object");
  return *o;
}

void World::failMissing(std::string_view path, const char* what) {
  ADD_FAILURE() << "no " << what << " at " << path;
  throw std::runtime_error("missing " + std::string(what) + " " + std::string(path));
}

std::vector<std::string> World::details(std::string_view kind) const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.kind == kind) out.push_back(e.subject + " " + e.detail);
  return out;
}

std::vector<std::string> World::only(std::string_view kind) const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.kind == kind) out.push_back(e.detail);
  return out;
}

}  // namespace dread::test
