/*
 * Loads a content folder: build.yaml gives the scene order and the project settings, assets.yaml
 * gives the assets. Content::load hands a known assets.yaml section to the reader registered for
 * its name, along with the Content itself so the reader can add assets. Section readers must
 * therefore be registered before load runs, as the clips reader is during static initialization.
 * Problems are collected as diagnostics and reading goes on where it can, so one run may report
 * several.
 */
#include "host/files/content.hpp"
#include "host/core/codec.hpp"

#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/files/paths.hpp"
#include "host/files/sound_file.hpp"
#include "host/files/yamlfile.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace dread {

std::string Diagnostic::format() const {
  std::string s = file;
  if (line > 0) s.append(":").append(std::to_string(line)).append(":").append(std::to_string(column));
  return s.append(": error: ").append(message);
}

Diagnostic diagAt(const std::string& file, const yaml::Mark& mark, std::string message) {
  return {file, mark.line + 1, mark.column + 1, std::move(message)};
}

// Neither a dot nor a slash gets through, so scenes/NAME.yaml built from the name stays directly
// in the scenes folder.
bool validSceneName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// "https://" and a host of letters, digits, '.', '-' and ':' (a port), then an
// optional path without spaces or quotes: the links are built from it by appending.
bool validSiteAddress(std::string_view a) {
  constexpr std::string_view scheme = "https://";
  if (a.substr(0, scheme.size()) != scheme) return false;
  const std::string_view rest = a.substr(scheme.size());
  const size_t slash = std::min(rest.find('/'), rest.size());
  if (slash == 0) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rest[i]);
    if (i < slash ? !(std::isalnum(c) || c == '.' || c == '-' || c == ':')
                  : (c <= ' ' || c == '"' || c == '\\' || c == '<' || c == '>' || c >= 0x7f))
      return false;
  }
  return true;
}

namespace {
// A static inside a function is built on first use, so a registration made during the static
// initialization of another source file finds the map ready.
std::map<std::string, AssetSectionReader>& sections() {
  static std::map<std::string, AssetSectionReader> s;
  return s;
}
std::map<std::string, int>& sectionOrder() {
  static std::map<std::string, int> s;
  return s;
}

void readClips(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  if (!n.IsMap()) {
    diags.push_back(diagAt(file, n.Mark(), "clips expects a map of clip names to their sound files (sounds/NAME.ogg)"));
    return;
  }
  for (auto kv : n) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = kv.first.Scalar();
    clip->declaredIn = file;
    clip->line = kv.first.Mark().line + 1;
    clip->column = kv.first.Mark().column + 1;
    const yaml::Node value = kv.second;
    // A clip is written as NAME: sounds/a.ogg, as NAME: 1.5, or as a map with file or length. In
    // the short form path and len are the same node, and whether it reads as a float decides which
    // one it is. In the map form a readable length wins and the file is not opened.
    yaml::Node path = value.IsMap() ? value["file"] : value;
    yaml::Node len = value.IsMap() ? value["length"] : value;
    float seconds = 0.0f;
    const bool isLength = len && len.IsScalar() && len.read(seconds);
    if (path && path.IsScalar() && !isLength) {
      // Read as every content file is: inside the content folder, a regular file.
      const std::filesystem::path f = c.root() / path.Scalar();
      std::error_code ec;
      std::string bytes, error;
      SoundInfo info;
      bool ok = false;
      if (!std::filesystem::exists(f, ec)) {
        error = "missing sound file " + path.Scalar();
      } else if (!readContentFile(c.root(), f, bytes, error)) {
        error = "cannot read " + path.Scalar() + ": " + error;
      } else {
        ok = readSoundInfo(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info, error);
      }
      clip->file = std::filesystem::weakly_canonical(f, ec).string();
      if (ok) {
        clip->channels = info.channels;
        clip->sampleRate = info.sampleRate;
        clip->frames = info.frames;
        clip->length = static_cast<float>(info.seconds());
        if (info.frames == 0) diags.push_back(diagAt(file, path.Mark(), "clip '" + clip->name + "': the sound file " + path.Scalar() + " holds no sound"));
      } else {
        diags.push_back(diagAt(file, path.Mark(), "clip '" + clip->name + "': " + error));
      }
    } else if (isLength) {
      clip->length = seconds;
    } else {
      diags.push_back(diagAt(file, value.Mark(), "clip '" + clip->name + "' needs its sound file (sounds/NAME.ogg) or a length in seconds"));
      continue;
    }
    // A clip whose file could not be read is added too, with its name and place, beside its
    // diagnostic. An entry with neither a file nor a length does not get here.
    c.assets().add(std::move(clip));
  }
}
const bool kClipsRegistered = (registerAssetSection("clips", readClips), true);
}  // namespace

void registerAssetSection(std::string name, AssetSectionReader reader, int order) {
  // A second registration under the same name replaces both the reader and its order. The order is
  // stored first because the next line moves the name away.
  sectionOrder()[name] = order;
  sections()[std::move(name)] = std::move(reader);
}

// A build index is the position in scenes_. load() also calls this while it fills the list, to
// find names listed twice.
std::optional<int> Content::indexOf(std::string_view sceneName) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == sceneName) return static_cast<int>(i);
  return std::nullopt;
}

std::filesystem::path Content::sceneFile(int buildIndex) const {
  // at() throws std::out_of_range for an index outside the list; a negative one becomes a huge
  // size_t and throws as well.
  return root_ / "scenes" / (scenes_.at(static_cast<size_t>(buildIndex)) + ".yaml");
}

bool Content::load(const std::filesystem::path& root, Diagnostics& diags) {
  (void)kClipsRegistered;
  root_ = root;
  scenes_.clear();
  // diags may already hold entries from the caller, so success is judged by whether it grew past
  // this size.
  const size_t before = diags.size();
  const std::string build = (root / "build.yaml").string();
  yaml::Document manifest;
  if (!loadYamlFile(root, build, "the build manifest", manifest, diags, kSmallFileLimits)) return false;
  // doc and the nodes taken from it are views into manifest, which has to outlive them.
  const yaml::Node doc = manifest.root();
  if (!doc.IsMap()) {
    diags.push_back(diagAt(build, doc.Mark(), "the build manifest is a map with 'scenes:', a list of scene names in build order, got " + describeNode(doc)));
    return false;
  }
  yaml::Node list = doc["scenes"];
  if (!list || !list.IsSequence()) {
    diags.push_back(diagAt(build, list ? list.Mark() : doc.Mark(), "the build manifest needs 'scenes:', a list of scene names in build order"));
    return false;
  }
  for (auto s : list) {
    std::string name = s.IsScalar() ? s.Scalar() : "";
    if (!validSceneName(name)) {
      diags.push_back(diagAt(build, s.Mark(), "scene names are letters, digits, '_' and '-', got " + (name.empty() ? std::string("nothing") : "'" + name + "'")));
      continue;
    }
    if (indexOf(name)) {
      diags.push_back(diagAt(build, s.Mark(), "scene '" + name + "' is listed twice"));
      continue;
    }
    std::string unreadable;
    const PathKind kind = pathKind(root / "scenes" / (name + ".yaml"), unreadable);
    if (kind == PathKind::Missing)
      diags.push_back(diagAt(build, s.Mark(), "scene '" + name + "' has no file scenes/" + name + ".yaml"));
    else if (kind == PathKind::Unreadable)
      diags.push_back(diagAt(build, s.Mark(), "scene '" + name + "': " + unreadable));
    // A scene whose file is missing or unreadable still takes its place, so the indices of later
    // scenes do not shift. A malformed or repeated name takes none.
    scenes_.push_back(name);
  }
  for (auto kv : doc) {
    std::string key = kv.first.Scalar();
    if (key == "scenes") continue;
    if (key == "queriesHitTriggers") {
      // read() leaves the setting at its earlier value when the text is not a bool.
      if (!kv.second.read(queriesHitTriggers))
        diags.push_back(diagAt(build, kv.second.Mark(), "queriesHitTriggers expects true or false"));
      continue;
    }
    if (key == "makerSite") {
      if (!kv.second.IsScalar() || !validSiteAddress(kv.second.Scalar()))
        diags.push_back(diagAt(build, kv.second.Mark(),
                               "makerSite expects an https address such as \"https://example.com\", got " +
                                   (kv.second.IsScalar() ? "'" + kv.second.Scalar() + "'" : std::string("no text"))));
      else
        makerSite = kv.second.Scalar().substr(0, kv.second.Scalar().find_last_not_of('/') + 1);
      continue;
    }
    diags.push_back(diagAt(build, kv.first.Mark(),
                           unknownName("setting", key, {"scenes", "queriesHitTriggers", "makerSite"}, "settings")));
  }

  const auto assetsPath = root / "assets.yaml";
  // A folder without assets.yaml is accepted. A path that exists but is unreadable goes on to
  // loadYamlFile instead of being skipped.
  if (pathKind(assetsPath) != PathKind::Missing) {
    const std::string file = assetsPath.string();
    yaml::Document assets;
    if (loadYamlFile(root, assetsPath, "the asset list", assets, diags, kSmallFileLimits)) {
      const yaml::Node a = assets.root();
      if (a.IsMap()) {
        // Pairs a section's rank with its index in entries. If the file holds a section of rank 1
        // and then clips of rank 0, order is (1,0), (0,1) and sorts to (0,1), (1,0), so clips is
        // read first. An unknown name gets rank 0 and is reported in its turn.
        std::vector<std::pair<int, size_t>> order;
        std::vector<std::pair<yaml::Node, yaml::Node>> entries;
        for (auto kv : a) {
          auto o = sectionOrder().find(kv.first.Scalar());
          order.emplace_back(o == sectionOrder().end() ? 0 : o->second, entries.size());
          entries.emplace_back(kv.first, kv.second);
        }
        // The sort compares ranks alone and is stable, which is what keeps sections of equal rank
        // in file order.
        std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto [rank, index] : order) {
          const auto& kv = entries[index];
          auto it = sections().find(kv.first.Scalar());
          if (it == sections().end()) {
            std::vector<std::string> known;
            for (auto& [n, _] : sections()) known.push_back(n);
            diags.push_back(diagAt(file, kv.first.Mark(), unknownName("asset section", kv.first.Scalar(), known, "sections")));
            continue;
          }
          it->second(*this, kv.second, file, diags);
        }
      } else if (!a.IsNull()) {
        diags.push_back(diagAt(file, a.Mark(), "assets.yaml holds a map of asset sections"));
      }
    }
  }
  return diags.size() == before;
}

}  // namespace dread
