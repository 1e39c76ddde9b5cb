#pragma once
// The audio layer: clips (named, with a length), sources on objects, one-shot
// clips at a world position and the global listener volume (services.hpp). No
// sound device is needed: what plays is reported to the timeline, and a source
// counts as playing for its clip's length. Playback runs in unscaled time, as
// sound does while the game is paused. What sounds is also kept as a list of
// voices (audioVoices) that a mixer outside the game reads to make it heard;
// nothing here needs a sound device.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/participant.hpp"

namespace dread {

class AudioSource : public Behaviour, FrameParticipant {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& o);  // copies the settings, not what plays
  ~AudioSource() override;
  void onEnable() override;   // plays the clip if `playOnAwake`
  void onDisable() override;  // a source switched off falls silent
  void afterSequences() override;

  void Play();                                                        // the source's clip, from its start
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);  // another clip once, beside what plays
  void Stop();                                                        // everything the source plays
  bool isPlaying() const;
  float time() const;  // seconds into the clip started by Play

  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  float pitch = 1.0f;  // speed; a clip lasts length / pitch
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  float spatialBlend = 0.0f;  // 0 flat, 1 positional
  float minDistance = 1.0f;
  float maxDistance = 500.0f;

  // Internal: when the current play ends, in unscaled time (-1: nothing plays).
  double playingUntil = -1.0;

 private:
  friend void PlayClipAtPoint(const AudioClip*, glm::vec3, float);
  double duration(const AudioClip* c) const;
  void addVoice(const AudioClip* c, float volumeScale, bool main);
  void dropVoices(bool mainOnly);
  double startedAt_ = -1.0;
  bool mainPlaying_ = false;  // Play's clip (loops until stopped)
  bool temporary_ = false;    // a one-shot source: its object goes when it falls silent
};

// Plays `clip` once at `position` on a temporary source, an object of its own
// ("One shot audio") that outlives any other object and goes when the clip ends.
// Without a clip there is nothing to play for a length: like any missing
// reference, it stops the calling step (MissingReference "clip").
void PlayClipAtPoint(const AudioClip* clip, glm::vec3 position, float volume = 1.0f);

// One clip sounding on a source: what a mixer reads each frame. The source's
// fields (volume, pitch, loop, mute, spatialBlend, distances) and its object's
// position apply while it sounds; `main` is Play's clip, which loops with the
// source, and a one-shot never loops.
struct AudioVoice {
  uint64_t id = 0;  // new for every start, so that a restart is a new voice
  const AudioSource* source = nullptr;
  const AudioClip* clip = nullptr;
  double startedAt = 0.0;  // unscaled seconds
  float volumeScale = 1.0f;
  bool main = false;
};
// Every voice that sounds or may still sound, oldest first. A voice leaves the
// list when its source stops, is switched off or goes; a finished one leaves
// when the next starts.
const std::vector<AudioVoice>& audioVoices();

// A clip field read as a reference: unset, it stops the call there and names the field.
inline const AudioClip* requireClip(const AudioClip* clip, const char* field) {
  if (!clip) throw MissingReference{field};
  return clip;
}

}  // namespace dread
