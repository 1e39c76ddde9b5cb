/*
 * Reports a one-shot sound to the timeline as a "sound" event, once as readable text and once as
 * structured fields with the same values.
 */
#include "host/fps/one_shot_sound.hpp"

#include <string>

#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

void PlayClipAt(const AudioClip* clip, glm::vec3 p, const OneShotSound& s) {
  // Runs before the timeline test, so the clip is checked even when nothing is recorded.
  requireClip(clip, "clip");
  RunContext& r = RunContext::current();
  // Leaves before any text is formatted, which keeps the call cheap with the timeline off.
  if (!r.timeline.enabled()) return;
  const std::string where = formatVec(p);
  // A null clip that gets this far is named in the text and becomes a JSON null in the fields.
  const std::string name = clip ? clip->name : "(no clip)";
  r.timeline.emit("sound", where,
                  "plays at " + name + " volume " + formatFloat(s.volume) + " spatialBlend " +
                      formatFloat(s.spatialBlend) + " pitch " + formatFloat(s.pitch) + " distance " +
                      formatFloat(s.minDistance) + ".." + formatFloat(s.maxDistance),
                  {{"action", "plays at"},
                   {"clip", clip ? nlohmann::json(clip->name) : nlohmann::json()},
                   {"position", {p.x, p.y, p.z}},
                   {"volume", s.volume},
                   {"spatialBlend", s.spatialBlend},
                   {"pitch", s.pitch},
                   {"minDistance", s.minDistance},
                   {"maxDistance", s.maxDistance}});
}

}  // namespace dread
