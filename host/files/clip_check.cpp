#include "host/files/clip_check.hpp"

#include <map>
#include <set>
#include <string>

#include <yaml-cpp/yaml.h>

#include "host/core/assets.hpp"

namespace dread {

namespace {

struct Uses {
  std::set<std::string> named;                        // every word a scene's components hold
  std::map<std::string, std::string> positional;      // clip -> "FILE:LINE" of a positional AudioSource
};

void walk(const YAML::Node& n, const std::string& file, Uses& u) {
  if (n.IsScalar()) {
    u.named.insert(n.Scalar());
  } else if (n.IsSequence()) {
    for (const auto& e : n) walk(e, file, u);
  } else if (n.IsMap()) {
    for (const auto& kv : n) {
      if (kv.first.IsScalar() && kv.first.Scalar() == "AudioSource" && kv.second.IsMap()) {
        const YAML::Node clip = kv.second["clip"], blend = kv.second["spatialBlend"];
        float b = 0.0f;
        if (clip && clip.IsScalar() && blend && blend.IsScalar() && YAML::convert<float>::decode(blend, b) && b > 0.0f)
          u.positional.emplace(clip.Scalar(), file + ":" + std::to_string(clip.Mark().line + 1));
      }
      walk(kv.second, file, u);
    }
  }
}

}  // namespace

void checkClipUses(const Content& content, const std::vector<std::filesystem::path>& sceneFiles, Diagnostics& errors,
                   Diagnostics& warnings) {
  Uses u;
  for (const auto& f : sceneFiles) {
    try {
      walk(YAML::LoadFile(f.string()), f.string(), u);
    } catch (const YAML::Exception&) {
      // The scene's own check reports it.
    }
  }
  for (const std::string& name : content.assets().names<AudioClip>()) {
    const AudioClip& c = *content.assets().find<AudioClip>(name);
    if (auto p = u.positional.find(name); p != u.positional.end() && c.channels == 2)
      errors.push_back({c.declaredIn, c.line, c.column,
                        "clip '" + name + "' is stereo but plays positionally (spatialBlend above 0, " + p->second +
                            "); a sound placed in the world is mono"});
    if (!u.named.count(name))
      warnings.push_back({c.declaredIn, c.line, c.column, "clip '" + name + "' is used by no scene"});
  }
}

}  // namespace dread
