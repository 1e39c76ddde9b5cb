#pragma once
// The framework's positional one-shot sound player: a clip played once at a
// world position on a temporary source, with the 3D settings a pickup or an
// impact asks for. Reported to the timeline as a "sound" event.
#include <glm/glm.hpp>

#include "host/core/assets.hpp"
#include "host/platform/audio.hpp"

namespace dread {

struct OneShotSound {
  float volume = 1.0f;
  float spatialBlend = 1.0f;  // 0: flat 2D, 1: fully positional
  float pitch = 1.0f;
  float minDistance = 1.0f;    // full volume up to here
  float maxDistance = 500.0f;  // silent beyond here
};

void PlayClipAt(const AudioClip* clip, glm::vec3 position, const OneShotSound& settings);

}  // namespace dread
