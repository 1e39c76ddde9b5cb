#pragma once
// The audio layer: clips (named, with a length), sources on objects, one-shot
// clips at a world position and the global listener volume (services.hpp). No
// sound device is needed: what plays is reported to the timeline.
#include <glm/glm.hpp>

#include "host/assets.hpp"
#include "host/behaviour.hpp"

namespace dread {

class AudioSource : public Behaviour {
 public:
  void Play();                                               // the source's clip, from its start
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);  // another clip once, beside what plays
  void Stop();
  bool isPlaying() const;

  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  // Internal: when the current play ends, in game time (unscaled by the clip's pitch).
  double playingUntil = -1.0;
};

// Plays `clip` once at `position` on a temporary source that outlives any object.
void PlayClipAtPoint(const AudioClip* clip, glm::vec3 position, float volume = 1.0f);

}  // namespace dread
