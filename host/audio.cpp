/*
 * Playback is modelled as one end time on the game clock: starting a clip sets playingUntil,
 * stopping resets it to -1, and isPlaying judges from it. Starts, and stops of a playing source,
 * go through report to the timeline, which gets nothing while disabled. PlayClipAtPoint only
 * reports and keeps no state.
 */
#include "host/audio.hpp"

#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "host/services.hpp"

namespace dread {

namespace {
void report(const char* kind, const std::string& where, const AudioClip* clip, float volume) {
  Runtime& r = rt();
  if (!r.timeline.enabled()) return;
  r.timeline.emit("sound", where, std::string(kind) + " " + (clip ? clip->name : "(no clip)") + " volume " + formatFloat(volume),
                  clip ? nlohmann::json(clip->name) : nlohmann::json());
}
}  // namespace

void AudioSource::Play() {
  report("plays", gameObject().path(), clip, volume);
  playingUntil = clip ? Time::time() + clip->length : -1.0;
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
  report("plays once", gameObject().path(), c, volume * volumeScale);
  // The later end wins: at time 10, a 1 s one-shot leaves an end of 12 unchanged.
  if (c) playingUntil = std::max(playingUntil, Time::time() + c->length);
}

void AudioSource::Stop() {
  // Checked before the reset, because isPlaying reads playingUntil.
  if (isPlaying()) report("stops", gameObject().path(), clip, volume);
  playingUntil = -1.0;
}

bool AudioSource::isPlaying() const { return loop ? playingUntil >= 0.0 : Time::time() < playingUntil; }

void PlayClipAtPoint(const AudioClip* clip, glm::vec3 p, float volume) {
  report("plays at", "[" + formatFloat(p.x) + ", " + formatFloat(p.y) + ", " + formatFloat(p.z) + "]", clip, volume);
}

DREAD_REGISTER(AudioSource) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

}  // namespace dread
