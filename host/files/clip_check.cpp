/*
 * Gathers what scene trees say about clips, then compares it with the clips the content declares.
 * ClipUses::add has to run over the scenes before checkClipUses, or clips they name are warned
 * about as unused.
 */
#include "host/files/clip_check.hpp"

#include "host/core/assets.hpp"

namespace dread {

void ClipUses::add(const yaml::Node& n, const std::string& file) {
  if (n.IsScalar()) {
    // A scalar value counts whatever field it stands in; map keys are not collected.
    named_.insert(n.Scalar());
  } else if (n.IsSequence()) {
    for (const auto& e : n) add(e, file);
  } else if (n.IsMap()) {
    for (const auto& kv : n) {
      if (kv.first.IsScalar() && kv.first.Scalar() == "AudioSource" && kv.second.IsMap()) {
        const yaml::Node clip = kv.second["clip"], blend = kv.second["spatialBlend"];
        float b = 0.0f;
        // emplace keeps the first use found, so a clip gives at most one stereo error.
        if (clip && clip.IsScalar() && blend && blend.IsScalar() && blend.read(b) && b > 0.0f)
          positional_.emplace(clip.Scalar(), file + ":" + std::to_string(clip.Mark().line + 1));
      }
      // Also descends into the AudioSource map, which puts its clip into named_.
      add(kv.second, file);
    }
  }
}

void checkClipUses(const Content& content, const ClipUses& u, Diagnostics& errors, Diagnostics& warnings) {
  for (const std::string& name : content.assets().names<AudioClip>()) {
    const AudioClip& c = *content.assets().find<AudioClip>(name);
    if (auto p = u.positional_.find(name); p != u.positional_.end() && c.channels == 2)
      errors.push_back({c.declaredIn, c.line, c.column,
                        "clip '" + name + "' is stereo but plays positionally (spatialBlend above 0, " + p->second +
                            "); a sound placed in the world is mono"});
    if (!u.named_.count(name))
      warnings.push_back({c.declaredIn, c.line, c.column, "clip '" + name + "' is used by no scene"});
  }
}

}  // namespace dread
