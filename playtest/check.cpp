#include "playtest/check.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <ostream>

#include <nlohmann/json.hpp>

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

bool holds(const Scene& scene, const TypeInfo& t) {
  std::function<bool(const GameObject&)> in = [&](const GameObject& o) {
    if (const_cast<GameObject&>(o).getByType(t)) return true;
    for (auto& c : o.children())
      if (in(*c)) return true;
    return false;
  };
  for (auto& o : scene.roots())
    if (in(*o)) return true;
  return false;
}

// What `path` can name in `scene`: its object, or (made while the playtest runs) a part of
// a copy of a template under an object that is there, an object moved to another parent,
// an object a behaviour makes in code. `candidates` gets the objects of the file it may be
// (none for one made in code, whose components the file cannot show).
bool couldExist(const Scene& scene, const std::string& path, std::vector<const GameObject*>& candidates) {
  if (GameObject* o = findPath(scene, path)) return candidates.push_back(o), true;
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
    for (auto& t : scene.templates()) {
      if (t->name() != name) continue;
      if (k + 1 == parts.size()) return candidates.push_back(t.get()), true;
      if (GameObject* o = t->find(joined(k + 1, parts.size()))) return candidates.push_back(o), true;
    }
  }
  // An object a behaviour of the scene makes in code (its registration says which).
  for (const TypeInfo* t : Registry::get().all())
    for (auto& prefix : t->madeObjects)
      for (auto& part : parts)
        if (part.rfind(prefix, 0) == 0 && holds(scene, *t)) return true;
  // Objects move between parents at run time (arrows freed from a body, a dialog
  // made from a template): an object of that name anywhere may be the one meant.
  const std::string last = parts.back().substr(0, parts.back().find('['));
  std::function<void(const GameObject&)> named = [&](const GameObject& o) {
    if (o.name() == last) candidates.push_back(&o);
    for (auto& c : o.children()) named(*c);
  };
  for (auto& o : scene.roots()) named(*o);
  for (auto& o : scene.templates()) named(*o);
  return !candidates.empty();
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
// start (or an `expect: {scene}`) to the last check that confirms it. Between
// them (and after the last) it may be in any scene those lead to.
struct Span {
  double from, to;
  std::string scene;
};

std::vector<Span> knownScenes(const Scenario& sc) {
  std::vector<const Scenario::Step*> order;
  for (auto& s : sc.steps) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->at < b->at; });
  std::vector<Span> spans{{0.0, 0.0, sc.start}};
  for (auto* s : order) {
    if (s->action != "expect" || s->scene.empty()) continue;
    const std::string& name = s->scene;
    if (name == spans.back().scene) spans.back().to = s->at;
    else spans.push_back({s->at, s->at, name});
  }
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
  // Each scene as loaded, with the scenes it names (where it can lead).
  struct Known {
    std::unique_ptr<Scene> scene;
    std::vector<std::string> next;
  };
  std::map<std::string, Known> scenes;
  auto known = [&](const std::string& name) -> const Known& {
    auto it = scenes.find(name);
    if (it != scenes.end()) return it->second;
    Known k;
    if (auto idx = content.indexOf(name)) {
      Diagnostics ignored;  // the scene's own errors are the scene check's to report
      const fs::path file = content.sceneFile(*idx);
      k.scene = loadSceneFile(file, name, *idx, content, ignored);
      yaml::Document tree;
      if (loadYamlFile(content.root(), file, "the scene file", tree, ignored)) k.next = scenesNamedBy(tree.root());
    }
    return scenes[name] = std::move(k);
  };
  // The scenes a playtest can be in after being in `from`: those and every scene they lead to.
  auto reachable = [&](std::vector<std::string> from) {
    for (size_t i = 0; i < from.size(); ++i)
      for (auto& n : known(from[i]).next)
        if (content.indexOf(n) && std::find(from.begin(), from.end(), n) == from.end()) from.push_back(n);
    return from;
  };
  const auto spans = knownScenes(sc);
  for (auto& step : sc.steps) {
    if (step.paths.empty()) continue;
    // Where the scene is certain, that one; between the certain spans, every scene it can have gone to.
    std::vector<std::string> candidates;
    for (auto& sp : spans)
      if (step.at >= sp.from - 1e-9 && step.at <= sp.to + 1e-9) candidates = {sp.scene};
    if (candidates.empty()) {
      // The scene last made certain, and the one made certain next.
      std::vector<std::string> around;
      for (auto& sp : spans) {
        if (sp.from <= step.at) around = {sp.scene};
        else {
          if (sp.scene != around.front()) around.push_back(sp.scene);
          break;
        }
      }
      candidates = reachable(around);
    }
    std::vector<std::pair<std::string, const Scene*>> loaded;
    for (auto& c : candidates)
      if (const Scene* s = known(c).scene.get()) loaded.emplace_back(c, s);
    if (loaded.empty()) continue;
    std::string names;
    for (auto& [n, s] : loaded) names += (names.empty() ? "" : ", ") + n;
    const std::string inScenes = loaded.size() == 1 ? "in scene " + names : "in any scene it can be in then (" + names + ")";
    for (auto& u : step.paths) {
      bool exists = false, borne = u.component.empty(), unseen = false;
      for (auto& [n, s] : loaded) {
        std::vector<const GameObject*> meant;
        if (!couldExist(*s, u.path, meant)) continue;
        exists = true;
        unseen = unseen || meant.empty();  // made in code: its components are not in the file
        for (const GameObject* o : meant) borne = borne || bears(*o, u.component);
      }
      borne = borne || unseen;
      // Warnings: what a run makes (copies, components added in code) the file cannot show.
      if (!exists) {
        std::vector<std::string> paths;
        std::map<std::string, std::string> sceneOf;
        for (auto& [n, s] : loaded)
          for (auto& p : pathsOf(*s))
            if (sceneOf.emplace(p, n).second) paths.push_back(p);
        std::string hint = didYouMean(u.path, paths);
        if (!hint.empty() && loaded.size() > 1) {
          const std::string best = nearestName(u.path, paths);
          if (!best.empty() && hint.back() == '?') hint.insert(hint.size() - 1, " (in " + sceneOf[best] + ")");
        }
        warnings.push_back(diagAt(sc.file, u.at, "no object at '" + u.path + "' " + inScenes + hint));
      } else if (!borne) {
        warnings.push_back(diagAt(sc.file, u.at, "'" + u.path + "' " + inScenes + " has no " + u.component));
      }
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

namespace {

// The manifest or the assets file of a content folder, as what it is: the folder's
// content read (both files), and the scenes the manifest lists but the folder lacks.
void checkContentFile(const fs::path& file, Diagnostics& errors, Diagnostics& warnings) {
  const fs::path root = fs::absolute(file).parent_path();
  if (pathKind(root / "build.yaml") == PathKind::Missing) {
    errors.push_back({file.string(), 0, 0, "no build.yaml beside this assets file: the content folder holds both"});
    return;
  }
  Content content;
  if (content.load(root, errors)) checkUnlisted(content, filesIn(root / "scenes", false, errors), warnings);
}

// One path of `dread check`: a folder, a scene, a playtest, a manifest or assets file. False, with the
// reason in `missing`, for a path that is not there or cannot be read.
bool checkOne(const fs::path& target, Diagnostics& errors, Diagnostics& warnings, int& files, std::string& missing) {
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
    return true;
  }
  if (kind != PathKind::File) {
    missing = kind == PathKind::Unreadable ? unreadable : "no such file or folder";
    return false;
  }
  ++files;
  const std::string leaf = target.filename().string();
  if (leaf == "build.yaml" || leaf == "assets.yaml") {
    checkContentFile(target, errors, warnings);
    return true;
  }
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
  return true;
}

std::string jsonLine(const Diagnostic& d, const char* severity) {
  nlohmann::json j = {{"file", d.file}, {"line", d.line}, {"column", d.column}, {"severity", severity}, {"message", d.message}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int checkPaths(const std::vector<fs::path>& targets, CheckFormat format, std::ostream& out, std::ostream& err) {
  Diagnostics errors, warnings;
  int files = 0;
  std::string shown;
  for (auto& t : targets) {
    shown += (shown.empty() ? "" : " ") + t.string();
    if (std::string why; !checkOne(t, errors, warnings, files, why)) errors.push_back({t.string(), 0, 0, why});
  }
  if (format == CheckFormat::Json) {
    // One object a line on stdout, for editors and CI annotations; the closing line on stderr.
    for (auto& w : warnings) out << jsonLine(w, "warning") << "\n";
    for (auto& d : errors) out << jsonLine(d, "error") << "\n";
  } else {
    for (auto& w : warnings) err << asWarning(w) << "\n";
    for (auto& d : errors) err << d.format() << "\n";
  }
  if (!errors.empty()) {
    err << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in " << shown << "\n";
    return 2;
  }
  std::ostream& closing = format == CheckFormat::Json ? err : out;
  closing << "ok: " << files << (files == 1 ? " file" : " files") << " checked";
  if (!warnings.empty()) closing << ", " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings");
  closing << "\n";
  return 0;
}

int checkPath(const fs::path& target, std::ostream& out, std::ostream& err) {
  return checkPaths({target}, CheckFormat::Text, out, err);
}

}  // namespace dread
