#include "playtest/check.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <ostream>

#include "playtest/scenario.hpp"
#include "playtest/scene_uses.hpp"
#include "host/files/clip_check.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/files/font_file.hpp"
#include "host/files/paths.hpp"
#include "host/files/scenefile.hpp"
#include "host/files/yamlfile.hpp"

namespace fs = std::filesystem;

namespace dread {

namespace {

std::string asWarning(const Diagnostic& d) {
  std::string s = d.format();
  if (auto p = s.find(": error: "); p != std::string::npos) s.replace(p, 9, ": warning: ");
  return s;
}

// Whether `path` can name an object of `scene`: one of its objects, or one below a
// copy of a template, made while the playtest runs, under an object that is there.
bool couldExist(const Scene& scene, const std::string& path) {
  if (findPath(scene, path)) return true;
  std::vector<std::string> parts;
  for (size_t i = 0, j; i <= path.size(); i = j + 1) {
    j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    parts.push_back(path.substr(i, j - i));
  }
  auto joined = [&](size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) s += (s.empty() ? "" : "/") + parts[i];
    return s;
  };
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0 && !findPath(scene, joined(0, k))) break;
    std::string name = parts[k].substr(0, parts[k].find('['));
    for (auto& t : scene.templates())
      if (t->name() == name && (k + 1 == parts.size() || t->find(joined(k + 1, parts.size())))) return true;
  }
  // Objects move between parents at run time (arrows freed from a body, a dialog
  // made from a template): an object of that name anywhere may be the one meant.
  const std::string last = parts.back().substr(0, parts.back().find('['));
  std::function<bool(const GameObject&)> named = [&](const GameObject& o) {
    if (o.name() == last) return true;
    for (auto& c : o.children())
      if (named(*c)) return true;
    return false;
  };
  for (auto& o : scene.roots())
    if (named(*o)) return true;
  for (auto& o : scene.templates())
    if (named(*o)) return true;
  return false;
}

// Every path of a scene's objects, for the nearest one to a mistyped path.
std::vector<std::string> pathsOf(const Scene& scene) {
  std::vector<std::string> out;
  std::function<void(const GameObject&, const std::string&)> walk = [&](const GameObject& o, const std::string& at) {
    const std::string p = at.empty() ? o.name() : at + "/" + o.name();
    out.push_back(p);
    for (auto& c : o.children()) walk(*c, p);
  };
  for (auto& o : scene.roots()) walk(*o, "");
  return out;
}

bool bears(const GameObject& o, const std::string& component) {
  const TypeInfo* t = Registry::get().find(component);
  return !t || const_cast<GameObject&>(o).getByType(*t) != nullptr;
}

// The spans of time in which the playtest is known to be in one scene: from the
// start (or an `expect: {scene}`) to the last check that confirms it.
struct Span {
  double from, to;
  std::string scene;
};

std::vector<Span> knownScenes(const Scenario& sc) {
  std::vector<const Scenario::Step*> order;
  for (auto& s : sc.steps) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->at < b->at; });
  std::vector<Span> spans{{0.0, 0.0, sc.start}};
  bool otherNamed = false;
  for (auto* s : order) {
    if (s->action != "expect" || s->scene.empty()) continue;
    const std::string& name = s->scene;
    if (name == spans.back().scene) spans.back().to = s->at;
    else spans.push_back({s->at, s->at, name}), otherNamed = true;
  }
  // A playtest that never says it left its start scene stays in it.
  if (!otherNamed) spans.back().to = std::numeric_limits<double>::infinity();
  return spans;
}

}  // namespace

void checkScenario(const fs::path& file, Diagnostics& errors, Diagnostics* warnings) {
  Scenario sc;
  Diagnostics w;
  sc.load(file, errors, w);
  if (warnings) warnings->insert(warnings->end(), w.begin(), w.end());
}

namespace {

// Content folders read for one check, so that the pictures of a folder are decoded once however
// many playtests play in it.
struct ContentCache {
  std::map<std::string, std::pair<bool, std::unique_ptr<Content>>> loaded;
  const Content* get(const fs::path& root) {
    auto& [ok, content] = loaded[fs::absolute(root).lexically_normal().string()];
    if (!content) {
      content = std::make_unique<Content>();
      Diagnostics ignored;  // the content check reports them
      ok = content->load(root, ignored);
    }
    return ok ? content.get() : nullptr;
  }
};

// A playtest as read against its content.
void checkPlaytest(const Scenario& sc, Diagnostics& errors, Diagnostics& warnings, ContentCache& cache) {
  if (pathKind(sc.content / "build.yaml") == PathKind::Missing) {
    errors.push_back({sc.file, 0, 0, "no build.yaml in the folder of this file or above it; name one with 'content:'"});
    return;
  }
  const Content* shared = cache.get(sc.content);
  if (!shared) {
    errors.push_back({sc.file, 0, 0, "its content (" + sc.content.string() + ") has errors"});
    return;
  }
  const Content& content = *shared;
  if (!content.indexOf(sc.start)) {
    std::string names;
    for (auto& n : content.scenes()) names += (names.empty() ? "" : ", ") + n;
    errors.push_back({sc.file, 0, 0,
                      "start scene '" + sc.start + "' is not in the build manifest (scenes: " + names + ")" +
                          didYouMean(sc.start, content.scenes())});
    return;
  }
  std::map<std::string, std::unique_ptr<Scene>> scenes;
  auto sceneNamed = [&](const std::string& name) -> const Scene* {
    auto it = scenes.find(name);
    if (it != scenes.end()) return it->second.get();
    auto idx = content.indexOf(name);
    Diagnostics ignored;  // the scene's own errors are the scene check's to report
    auto loaded = idx ? loadSceneFile(content.sceneFile(*idx), name, *idx, content, ignored) : nullptr;
    return (scenes[name] = std::move(loaded)).get();
  };
  const auto spans = knownScenes(sc);
  for (auto& step : sc.steps) {
    if (step.paths.empty()) continue;
    const Span* span = nullptr;
    for (auto& sp : spans)
      if (step.at >= sp.from - 1e-9 && step.at <= sp.to + 1e-9) span = &sp;
    if (!span) continue;
    const Scene* scene = sceneNamed(span->scene);
    if (!scene) continue;
    for (auto& u : step.paths) {
      GameObject* o = findPath(*scene, u.path);
      // Warnings: what a run makes (copies, components added in code) the file cannot show.
      if (!o && !couldExist(*scene, u.path))
        warnings.push_back(diagAt(sc.file, u.at,
                                  "no object at '" + u.path + "' in scene " + span->scene + didYouMean(u.path, pathsOf(*scene))));
      else if (o && !u.component.empty() && !bears(*o, u.component))
        warnings.push_back(
            diagAt(sc.file, u.at, "'" + u.path + "' in scene " + span->scene + " has no " + u.component));
    }
  }
}

}  // namespace

void checkPlaytest(const fs::path& file, Diagnostics& errors, Diagnostics& warnings) {
  Scenario sc;
  ContentCache cache;
  if (sc.load(file, errors, warnings)) checkPlaytest(sc, errors, warnings, cache);
}

namespace {

// The content folder a scene file belongs to: the folder above its "scenes" folder.
fs::path contentOf(const fs::path& sceneFile) {
  fs::path dir = fs::absolute(sceneFile).parent_path();
  if (dir.filename() == "scenes") return dir.parent_path();
  return dir;
}

std::vector<fs::path> filesIn(const fs::path& dir, bool recursive, Diagnostics& errors) {
  std::vector<fs::path> out;
  std::string error;
  const PathKind kind = pathKind(dir, error);
  if (kind == PathKind::Unreadable) errors.push_back({dir.string(), 0, 0, error});
  if (kind != PathKind::Folder) return out;
  for (auto& f : listFiles(dir, recursive, errors))
    if (f.extension() == ".yaml" || f.extension() == ".json") out.push_back(f);
  return out;
}

}  // namespace

namespace {

void checkSceneTree(const fs::path& file, const yaml::Node& root, const Content& content, bool manifest, Diagnostics& errors,
                    Diagnostics& warnings, size_t before) {
  const std::string name = file.stem().string();
  loadSceneTree(root, file.string(), name, content.indexOf(name).value_or(-1), content, errors);
  if (errors.size() == before) checkSceneUses(file, root, content, manifest, errors, warnings);
}

// A scene file, and when it loads, what it names and looks for: the file is read
// once, and its tree goes to every check (the folder's clip check among them).
void checkScene(const fs::path& file, const Content& content, bool manifest, Diagnostics& errors, Diagnostics& warnings,
                ClipUses* clips = nullptr) {
  const size_t before = errors.size();
  yaml::Document tree;
  if (!loadYamlFile(content.root(), file, "the scene file", tree, errors)) return;
  if (clips) clips->add(tree.root(), file.string());
  checkSceneTree(file, tree.root(), content, manifest, errors, warnings, before);
}

}  // namespace

int checkPath(const fs::path& target, std::ostream& out, std::ostream& err) {
  Diagnostics errors, warnings;
  int files = 0;
  std::string unreadable;
  const PathKind kind = pathKind(target, unreadable);
  if (kind == PathKind::Folder) {
    ContentCache cache;
    Content content;
    const bool manifest = content.load(target, errors);
    const auto scenes = filesIn(target / "scenes", false, errors);
    if (manifest) checkUnlisted(content, scenes, warnings);
    // The clips' diagnostics come before the scenes', though the scenes' trees tell them.
    const size_t errorsBefore = errors.size(), warningsBefore = warnings.size();
    ClipUses clips;
    for (auto& s : scenes) {
      checkScene(s, content, manifest, errors, warnings, &clips);
      ++files;
    }
    if (pathKind(target / "build.yaml") != PathKind::Missing) {
      Diagnostics clipErrors, clipWarnings;
      checkClipUses(content, clips, clipErrors, clipWarnings);
      errors.insert(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), clipErrors.begin(), clipErrors.end());
      warnings.insert(warnings.begin() + static_cast<std::ptrdiff_t>(warningsBefore), clipWarnings.begin(), clipWarnings.end());
    }
    for (auto& s : filesIn(target / "scenarios", true, errors)) {
      Scenario sc;
      if (sc.load(s, errors, warnings)) checkPlaytest(sc, errors, warnings, cache);
      ++files;
    }
    // The fonts the view draws labels in: a file its glyph reader cannot use safely is an error.
    if (pathKind(target / "fonts") == PathKind::Folder)
      for (auto& f : listFiles(target / "fonts", false, errors)) {
        const auto ext = f.extension();
        if (ext != ".ttf" && ext != ".otf" && ext != ".TTF" && ext != ".OTF") continue;
        if (auto problem = fontFileProblem(target, f)) errors.push_back({f.string(), 0, 0, "not a usable font: " + *problem});
      }
  } else if (kind == PathKind::File) {
    // One read of the file, whichever it is; its tree goes to every check.
    const fs::path root = contentOf(target);
    const bool hasManifest = pathKind(root / "build.yaml") != PathKind::Missing;
    std::string bytes, why;
    yaml::Document tree;
    Diagnostics parsed;
    bool read = false;
    if (!readContentFile(hasManifest ? root : fs::path(), target, bytes, why))
      errors.push_back({target.string(), 0, 0, "cannot read the file: " + why});
    else
      read = parseYamlText(bytes, target.string(), tree, parsed, kUnknownFileLimits);
    if (read && looksLikeScenario(tree.root())) {
      errors.insert(errors.end(), parsed.begin(), parsed.end());
      Scenario sc;
      ContentCache cache;
      if (sc.read(target, tree.root(), errors, warnings) && parsed.empty()) checkPlaytest(sc, errors, warnings, cache);
    } else if (why.empty()) {
      // The manifest and assets the scene is read against: their errors are theirs,
      // reported in their own files before the scene's.
      Content content;
      const bool manifest = hasManifest && content.load(root, errors);
      const size_t before = errors.size();
      errors.insert(errors.end(), parsed.begin(), parsed.end());
      if (read) checkSceneTree(target, tree.root(), content, manifest, errors, warnings, before);
    }
    ++files;
  } else {
    err << target.string() << ": error: " << (kind == PathKind::Unreadable ? unreadable : "no such file or folder") << "\n";
    return 2;
  }
  for (auto& w : warnings) err << asWarning(w) << "\n";
  for (auto& d : errors) err << d.format() << "\n";
  if (!errors.empty()) {
    err << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in " << target.string() << "\n";
    return 2;
  }
  out << "ok: " << files << (files == 1 ? " file" : " files") << " checked";
  if (!warnings.empty()) out << ", " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings");
  out << "\n";
  return 0;
}

}  // namespace dread
