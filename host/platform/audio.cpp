/*
 * Keeps track of what each source is playing by time alone and writes starts and stops to the
 * timeline. Play, PlayOneShot and PlayClipAtPoint extend a source's playingUntil and add an entry
 * to one voice list shared by all sources, which audioVoices exposes. Stop, onDisable and the
 * destructor take a source's voices out again. That removal is essential, because voices hold
 * plain pointers to their sources and addVoice follows them.
 */
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/audio.hpp"

#include <algorithm>
#include <cmath>

#include "host/core/registry.hpp"

namespace dread {

namespace {
void report(const char* kind, const std::string& where, const AudioClip* clip, float volume,
            const glm::vec3* position = nullptr) {
  // Without a run or with the timeline off, playback goes on unreported. A missing clip is written
  // as null in the data.
  RunContext* r = RunContext::currentOrNull();
  if (!r || !r->timeline.enabled()) return;
  nlohmann::json data = {{"action", kind}, {"clip", clip ? nlohmann::json(clip->name) : nlohmann::json()}, {"volume", volume}};
  if (position) data["position"] = {position->x, position->y, position->z};
  r->timeline.emit("sound", where, std::string(kind) + " " + (clip ? clip->name : "(no clip)") + " volume " + formatFloat(volume),
                   std::move(data));
}
double now() {
  RunContext* r = RunContext::currentOrNull();
  return r ? r->time.unscaledTime : 0.0;
}
// Built on first use, so it does not depend on the order in which static objects of other files
// are set up.
std::vector<AudioVoice>& voices() {
  static std::vector<AudioVoice> v;
  return v;
}
uint64_t nextVoiceId = 1;
}  // namespace

const std::vector<AudioVoice>& audioVoices() { return voices(); }

void AudioSource::addVoice(const AudioClip* c, float volumeScale, bool main) {
  auto& v = voices();
  if (v.capacity() == 0) v.reserve(256);
  const double t = now();
  // Starting Play's clip replaces the source's earlier main voice, so a source has at most one,
  // while one-shots may overlap. The same pass clears finished voices of every source but spares
  // looping main ones, which have no end time.
  std::erase_if(v, [&](const AudioVoice& x) {
    if (main && x.main && x.source == this) return true;
    if (x.main && x.source->loop) return false;
    return t >= x.startedAt + x.source->duration(x.clip);
  });
  v.push_back({nextVoiceId++, this, c, t, volumeScale, main});
}

void AudioSource::dropVoices(bool mainOnly) {
  std::erase_if(voices(), [&](const AudioVoice& x) { return x.source == this && (x.main || !mainOnly); });
}

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o),
      FrameParticipant(),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance) {}

// Voices go first and unconditionally: one left behind would have addVoice read a destroyed
// source. Only the sources made by PlayClipAtPoint join the frame, so only they have to leave it.
AudioSource::~AudioSource() {
  dropVoices(false);
  if (temporary_)
    if (RunContext* r = RunContext::currentOrNull()) r->removeParticipant(this);
}

double AudioSource::duration(const AudioClip* c) const {
  if (!c) return 0.0;
  // A pitch of zero or below counts as 1, which keeps the division valid. A 3 s clip at pitch 1.5
  // lasts 2 s.
  const double speed = pitch > 0.0f ? pitch : 1.0f;
  return c->length / speed;
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::onDisable() {
  dropVoices(false);
  if (!isPlaying()) return;
  report("stops", gameObject().path(), clip, volume);
  playingUntil = -1.0;
  mainPlaying_ = false;
  dropVoices(false);
}

void AudioSource::Play() {
  report("plays", gameObject().path(), clip, volume);
  if (!clip) return;
  startedAt_ = now();
  mainPlaying_ = true;
  // The later end wins, so that a short clip does not cut off the playing time of a longer
  // one-shot still sounding. A 1 s clip started beside a one-shot with 4 s left keeps the 4 s.
  playingUntil = std::max(playingUntil, startedAt_ + duration(clip));
  addVoice(clip, 1.0f, true);
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
  if (!c) {
    if (RunContext* r = RunContext::currentOrNull()) r->warn("PlayOneShot on '" + gameObject().path() + "' was called with no clip");
    return;
  }
  report("plays once", gameObject().path(), c, volume * volumeScale);
  playingUntil = std::max(playingUntil, now() + duration(c));
  addVoice(c, volumeScale, false);
}

void AudioSource::Stop() {
  // Asked before the fields are reset, since isPlaying reads them; a silent source reports no
  // stop.
  if (isPlaying()) report("stops", gameObject().path(), clip, volume);
  playingUntil = -1.0;
  mainPlaying_ = false;
  dropVoices(false);
}

bool AudioSource::isPlaying() const {
  if (!isActiveAndEnabled()) return false;
  // A looping clip ignores playingUntil, which covers only its first pass.
  if (mainPlaying_ && loop) return true;
  return now() < playingUntil - 1e-6;  // the tolerance of waits: a clip of N frames ends on the Nth
}

float AudioSource::time() const {
  if (!mainPlaying_ || !clip || startedAt_ < 0.0) return 0.0f;
  const double speed = pitch > 0.0f ? pitch : 1.0f;
  // Scaled to clip seconds: 2 s after the start at pitch 2, a looping 3 s clip is at 4, which
  // wraps to 1. Without loop the result stops at 3, the clip's length.
  double t = (now() - startedAt_) * speed;
  if (loop && clip->length > 0.0f) t = std::fmod(t, static_cast<double>(clip->length));
  return static_cast<float>(std::min(t, static_cast<double>(clip->length)));
}

void AudioSource::afterSequences() {
  // Ordinary sources leave here at once. The destroyRequested test avoids asking twice for an
  // object already on its way out.
  if (!temporary_ || gameObject().destroyRequested()) return;
  if (!isPlaying()) RunContext::current().destroy(gameObject());
}

void PlayClipAtPoint(const AudioClip* clip, glm::vec3 p, float volume) {
  // Throws MissingReference on null, before anything is reported or created.
  requireClip(clip, "clip");
  const std::string where = formatVec(p);
  report("plays at", where, clip, volume, &p);
  RunContext* r = RunContext::currentOrNull();
  if (!clip || !r || !r->scene()) return;
  GameObject& o = r->scene()->createObject("One shot audio");
  o.setPosition(p);
  auto src = std::make_unique<AudioSource>();
  src->clip = clip;
  src->volume = volume;
  src->spatialBlend = 1.0f;
  src->temporary_ = true;
  AudioSource& s = static_cast<AudioSource&>(o.addComponent(std::move(src)));
  // The playing state is set directly instead of through Play, which would report a second start
  // under the temporary object's path. playOnAwake is false by default, so onEnable starts nothing
  // either.
  s.startedAt_ = now();
  s.mainPlaying_ = true;
  s.playingUntil = s.startedAt_ + s.duration(clip);
  // The scale is 1 because the volume asked for is already in the source's own volume field.
  s.addVoice(clip, 1.0f, true);
  // Joining the frame is what gets afterSequences called, and with it the object's removal once
  // the clip has ended.
  r->addParticipant(&s);
}

DREAD_REGISTER(AudioSource) {
  r.field(DREAD_NAMED(AudioSource, clip).help("the clip it plays, by name from assets.yaml"))
      .field(DREAD_NAMED(AudioSource, volume).help("loudness, 0..1"))
      .field(DREAD_NAMED(AudioSource, pitch).help("speed; a clip lasts length / pitch"))
      .field(DREAD_NAMED(AudioSource, loop).help("whether the clip starts again at its end"))
      .field(DREAD_NAMED(AudioSource, mute).help("whether it plays silently"))
      .field(DREAD_NAMED(AudioSource, playOnAwake).help("whether it starts playing when its object comes into being"))
      .field(DREAD_NAMED(AudioSource, spatialBlend).help("0 flat, 1 positional"))
      .field(DREAD_NAMED(AudioSource, minDistance).help("distance in units within which the sound is heard at full volume"))
      .field(DREAD_NAMED(AudioSource, maxDistance).help("distance in units beyond which the sound is not heard"))
      .op(DREAD_NAMED(AudioSource, Play))
      .op(DREAD_NAMED(AudioSource, Stop))
      // Read-only, for scenario checks: whether anything plays now.
      .reads<&AudioSource::isPlaying>("isPlaying", "whether a clip plays now (read by playtest checks)");
}
DREAD_DESCRIBE(AudioSource, "Plays a clip on its object, once or looping, at its volume.")

}  // namespace dread
