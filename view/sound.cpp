/*
 * Plays the game's audio voices through OpenAL, either on a device or into memory through a
 * loopback device. Each update matches the voices against playing_ by id: it drops those that are
 * gone, starts new ones at the place the game has reached, and renews the settings of all that
 * play. Short clips share one decoded buffer per clip, held in Impl, while long ones are streamed
 * through a small queue of their own. The OpenAL calls act on the current context, so update,
 * reloadClip and render each make this mixer's context current first.
 */
#include "view/sound.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>

#include "host/core/assets.hpp"
#include "host/core/gameobject.hpp"
#include "host/files/sound_file.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/camera.hpp"
#include "host/runtime.hpp"

namespace dread::view {

namespace {
// Six buffers of 8192 frames hold 49152 frames, about one second at 48000 Hz. Updates further
// apart than that let a stream run dry.
constexpr int kStreamBuffers = 6;
constexpr size_t kStreamFrames = 8192;

// The game's space is left-handed (+z ahead); OpenAL's is right-handed (-z ahead).
void toAL(glm::vec3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}
}  // namespace

// Owns the device, the context, the shared buffers and the idle sources. Sources in use belong to
// Playing entries until release() brings them back.
struct Mixer::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  // An unreadable clip stays here as 0, so it is not decoded again on every update; a successful
  // reloadClip replaces the entry.
  std::map<const AudioClip*, ALuint> buffers;  // decoded once; ALuint 0: unreadable
  std::vector<ALuint> retired;  // replaced by a reload, freed once no source plays them
  std::vector<ALuint> freeSources;
  std::vector<int16_t> scratch;

  // Sources go before buffers because OpenAL refuses to delete a buffer still attached to one, and
  // the context goes before its device. ~Mixer has already put the playing sources into
  // freeSources.
  ~Impl() {
    for (ALuint s : freeSources) alDeleteSources(1, &s);
    for (auto& [_, b] : buffers)
      if (b) alDeleteBuffers(1, &b);
    for (ALuint b : retired) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
  // Takes an idle source before asking OpenAL for a new one; 0 means that none could be made.
  ALuint source() {
    if (!freeSources.empty()) {
      ALuint s = freeSources.back();
      freeSources.pop_back();
      return s;
    }
    ALuint s = 0;
    alGenSources(1, &s);
    return alGetError() == AL_NO_ERROR ? s : 0;
  }
  void release(ALuint s) {
    alSourceRewind(s);  // back to AL_INITIAL: whoever takes it next starts it
    // Detaching the buffer, or the whole queue of a stream, is what allows those buffers to be
    // deleted afterwards.
    alSourcei(s, AL_BUFFER, 0);
    freeSources.push_back(s);
  }
  ALuint buffer(const AudioClip* clip) {
    auto it = buffers.find(clip);
    if (it != buffers.end()) return it->second;
    std::string error;
    return buffers[clip] = decode(*clip, error);
  }
  // The clip's file as a buffer, or 0 with the reason.
  static ALuint decode(const AudioClip& clip, std::string& error) {
    std::vector<int16_t> samples;
    SoundInfo info;
    if (!decodeSound(clip.file, samples, info, error)) return 0;
    if (info.frames == 0) {
      error = "the sound has no samples";
      return 0;
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), info.sampleRate);
    if (alGetError() == AL_NO_ERROR) return b;
    alDeleteBuffers(1, &b);
    error = "OpenAL does not take the sound (" + std::to_string(info.channels) + " channels at " +
            std::to_string(info.sampleRate) + " Hz)";
    return 0;
  }
};

// One game voice as it sounds here, tied to it by `id`. A short clip may use both sources at once
// to blend flat and positional sound; a stream uses one, since its queue of buffers is played from
// a single place.
struct Mixer::Playing {
  uint64_t id = 0;
  const AudioClip* clip = nullptr;
  ALuint src[2] = {0, 0};  // flat, positional (either may be 0)
  // Streamed clips: their decoder and the buffers it fills in turn.
  std::unique_ptr<SoundStream> stream;
  ALuint streamBuffers[kStreamBuffers] = {};
  bool loops = false;
  bool ended = false;  // the stream has given its last frame
};

// Hands back what the voices hold while the context still exists; Impl's destructor then deletes
// the sources and the shared buffers. Stream buffers go after their source has let go of them.
Mixer::~Mixer() {
  if (impl_ && impl_->context) {
    alcMakeContextCurrent(impl_->context);
    for (auto& p : playing_) {
      for (ALuint s : p->src)
        if (s) impl_->release(s);
      if (p->stream) alDeleteBuffers(kStreamBuffers, p->streamBuffers);
    }
  }
  playing_.clear();
}

// Opens a mixer that makes sound only when render() asks for it. On failure it returns null with
// the reason, and whatever was opened so far is closed as `m` goes out of scope.
std::unique_ptr<Mixer> Mixer::openLoopback(int sampleRate, std::string& error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no loopback device (ALC_SOFT_loopback): is OpenAL Soft installed?";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !render) {
    error = "OpenAL's loopback functions are missing";
    return nullptr;
  }
  std::unique_ptr<Mixer> m(new Mixer);
  m->impl_ = std::make_unique<Impl>();
  m->impl_->device = open(nullptr);
  if (!m->impl_->device) {
    error = "OpenAL could not open a loopback device";
    return nullptr;
  }
  m->impl_->renderSamples = render;
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                          // A scream over the music must not clip: the limiter holds peaks below full scale.
                          ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, ALC_MONO_SOURCES, 240, ALC_STEREO_SOURCES, 16, 0};
  m->impl_->context = alcCreateContext(m->impl_->device, attrs);
  if (!m->impl_->context || !alcMakeContextCurrent(m->impl_->context)) {
    error = "OpenAL could not make a stereo float context at " + std::to_string(sampleRate) + " Hz";
    return nullptr;
  }
  m->rate_ = sampleRate;
  // With the rolloff of 1 set in setSource, loudness is the minimum distance over the distance: a
  // minimum of 2 gives half at 4 and a quarter at 8. It stops falling at the maximum distance.
  // Doppler is off, so pitch comes from the game alone.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0.0f);
  return m;
}

namespace {
// OpenAL's backends (ALSA above all) write their probing to stderr; without a device
// that is a screenful. The caller says it in one line instead.
class QuietStderr {
 public:
  // Works on descriptor 2 itself, so output written past stdio is silenced too. Flushing before
  // each switch sends buffered text to the side it was written for. If the descriptor cannot be
  // saved, stderr is left as it is.
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

// Opens the default device, which plays by itself. renderSamples stays null here, so render()
// gives silence for such a mixer. The rate is the one the device reports, not one asked for.
std::unique_ptr<Mixer> Mixer::openDevice(std::string& error) {
  std::unique_ptr<Mixer> m(new Mixer);
  m->impl_ = std::make_unique<Impl>();
  {
    QuietStderr quiet;
    m->impl_->device = alcOpenDevice(nullptr);
  }
  if (!m->impl_->device) {
    error = "no sound device: the game goes on silently";
    return nullptr;
  }
  const ALCint attrs[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, ALC_MONO_SOURCES, 240, ALC_STEREO_SOURCES, 16, 0};
  m->impl_->context = alcCreateContext(m->impl_->device, attrs);
  if (!m->impl_->context || !alcMakeContextCurrent(m->impl_->context)) {
    error = "the sound device gives no context: the game goes on silently";
    return nullptr;
  }
  ALCint freq = 0;
  alcGetIntegerv(m->impl_->device, ALC_FREQUENCY, 1, &freq);
  m->rate_ = freq;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0.0f);
  return m;
}

namespace {

// Fills one buffer, reading on across the loop point so that no gap is heard: with 3000 frames
// left it takes those, seeks to 0 and reads 5192 more. Without looping the last buffer is short
// and `ended` is set.
void fillStream(SoundStream& s, ALuint buffer, bool loops, bool& ended, std::vector<int16_t>& scratch) {
  const SoundInfo& info = s.info();
  const size_t ch = static_cast<size_t>(info.channels);
  scratch.resize(kStreamFrames * ch);
  size_t got = 0;
  while (got < kStreamFrames) {
    const size_t n = s.read(scratch.data() + got * ch, kStreamFrames - got);
    if (n > 0) {
      got += n;
      continue;
    }
    // A looping sound with no frames would seek and read nothing forever.
    if (!loops || info.frames == 0) break;
    s.seek(0);
  }
  if (got < kStreamFrames && !loops) ended = true;
  alBufferData(buffer, ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch.data(),
               static_cast<ALsizei>(got * ch * sizeof(int16_t)), info.sampleRate);
}

void setSource(ALuint s, bool positional, const AudioSource& a, glm::vec3 position, float gain, float pitch,
               bool loops) {
  alSourcef(s, AL_GAIN, gain);
  alSourcef(s, AL_PITCH, pitch);
  alSourcei(s, AL_LOOPING, loops ? AL_TRUE : AL_FALSE);
  if (positional) {
    ALfloat p[3];
    toAL(position, p);
    // The minimum distance is kept above 0, where the inverse law would have no reference, and the
    // maximum never falls below the minimum.
    const float minD = std::max(a.minDistance, 1e-3f);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(s, AL_POSITION, p);
    alSourcef(s, AL_REFERENCE_DISTANCE, minD);
    alSourcef(s, AL_MAX_DISTANCE, std::max(a.maxDistance, minD));
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // A flat sound sits at the listener and moves with it, and a rolloff of 0 takes distance out
    // of its loudness.
    const ALfloat zero[3] = {0, 0, 0};
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(s, AL_POSITION, zero);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

}  // namespace

void Mixer::update(const Runtime& rt) {
  if (!impl_) return;
  alcMakeContextCurrent(impl_->context);
  const double now = rt.time.unscaledTime;

  // The listener: the camera that renders, at the menus' volume.
  alListenerf(AL_GAIN, std::clamp(rt.listenerVolume(), 0.0f, 1.0f));
  if (const Camera* cam = Camera::rendering()) {
    const GameObject& o = cam->gameObject();
    ALfloat p[3], orient[6];
    toAL(o.position(), p);
    toAL(o.forward(), orient);
    toAL(o.up(), orient + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orient);
  }

  const std::vector<AudioVoice>& voices = audioVoices();
  // Voices that went in the game fall silent here.
  std::erase_if(playing_, [&](const std::unique_ptr<Playing>& p) {
    // A voice whose source is inactive is dropped although the game still lists it. If the source
    // comes back, the voice is started anew at the place its start time gives.
    const bool kept = std::any_of(voices.begin(), voices.end(), [&](const AudioVoice& v) {
      return v.id == p->id && v.source->isActiveAndEnabled();
    });
    if (kept) return false;
    for (ALuint s : p->src)
      if (s) impl_->release(s);
    if (p->stream) alDeleteBuffers(kStreamBuffers, p->streamBuffers);
    return true;
  });

  for (const AudioVoice& v : voices) {
    const AudioSource& a = *v.source;
    if (!v.clip || v.clip->file.empty() || !a.isActiveAndEnabled()) continue;
    const float pitch = a.pitch > 0.0f ? a.pitch : 1.0f;
    // Only a source's main voice can loop; its other voices play once even when the source is set
    // to loop.
    const bool loops = v.main && a.loop;
    auto it = std::find_if(playing_.begin(), playing_.end(), [&](auto& p) { return p->id == v.id; });
    Playing* p = it == playing_.end() ? nullptr : it->get();
    if (!p) {
      // Start where the game is in the clip: a voice started this frame starts at its beginning.
      const double into = (now - v.startedAt) * pitch;
      // For a voice started at 10.0 with pitch 2, `into` is 7 s at 13.5. A looping clip of 3 s
      // then starts at 1 s, while one that does not loop is over and is not started.
      const double length = v.clip->length;
      if (length <= 0.0 || (!loops && into >= length - 1e-9)) continue;
      const double at = loops ? std::fmod(into, length) : into;
      auto made = std::make_unique<Playing>();
      made->id = v.id;
      made->clip = v.clip;
      made->loops = loops;
      const float blend = std::clamp(a.spatialBlend, 0.0f, 1.0f);
      // A short clip at blend 0.25 gets both sources, at gains of 0.75 and 0.25. A stream has to
      // choose one side and changes over at 0.5.
      const bool streamed = v.clip->length > kStreamSeconds;
      const bool flat = streamed ? blend < 0.5f : blend < 1.0f;
      const bool positional = streamed ? blend >= 0.5f : blend > 0.0f;
      const int64_t frame = static_cast<int64_t>(at * v.clip->sampleRate);
      if (streamed) {
        std::string error;
        made->stream = SoundStream::open(v.clip->file, error);
        if (!made->stream) continue;
        made->stream->seek(frame);
        alGenBuffers(kStreamBuffers, made->streamBuffers);
        for (ALuint b : made->streamBuffers) fillStream(*made->stream, b, loops, made->ended, impl_->scratch);
      } else if (!impl_->buffer(v.clip)) {
        continue;
      }
      for (int k = 0; k < 2; ++k) {
        if (!(k == 0 ? flat : positional)) continue;
        ALuint s = impl_->source();
        if (!s) break;
        made->src[k] = s;
        if (streamed) {
          alSourceQueueBuffers(s, kStreamBuffers, made->streamBuffers);
        } else {
          alSourcei(s, AL_BUFFER, static_cast<ALint>(impl_->buffer(v.clip)));
          // The offset is set while the source is not yet playing and is used when alSourcePlay
          // starts it further down.
          alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        }
      }
      p = made.get();
      playing_.push_back(std::move(made));
    }
    // The settings of this frame.
    const float blend = std::clamp(a.spatialBlend, 0.0f, 1.0f);
    // Muting only sets the gain to 0; the sound runs on, so it is in the right place when unmuted.
    const float gain = a.mute ? 0.0f : std::clamp(a.volume, 0.0f, 1.0f) * std::max(v.volumeScale, 0.0f);
    const glm::vec3 position = a.gameObject().position();
    for (int k = 0; k < 2; ++k) {
      const ALuint s = p->src[k];
      if (!s) continue;
      const float part = p->stream ? 1.0f : (k == 0 ? 1.0f - blend : blend);
      // A stream's source must not loop by itself, as it would repeat its queue; fillStream does
      // the looping by seeking in the file.
      setSource(s, k == 1, a, position, gain * part, pitch, loops && !p->stream);
    }
    if (p->stream) {
      p->loops = loops;
      const ALuint s = p->src[0] ? p->src[0] : p->src[1];
      ALint done = 0;
      alGetSourcei(s, AL_BUFFERS_PROCESSED, &done);
      // Buffers that have been played are refilled and queued again at the end. Once the stream
      // has ended the rest of the queue simply plays out.
      while (done-- > 0 && !p->ended) {
        ALuint b = 0;
        alSourceUnqueueBuffers(s, 1, &b);
        fillStream(*p->stream, b, p->loops, p->ended, impl_->scratch);
        alSourceQueueBuffers(s, 1, &b);
      }
    }
    for (ALuint s : p->src) {
      if (!s) continue;
      ALint state = 0;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      // Starts new sources, and restarts a stream that stopped only because its queue ran dry. A
      // short clip that has stopped is finished and stays silent until the game drops its voice.
      if (state == AL_INITIAL || (state == AL_STOPPED && p->stream && !p->ended)) alSourcePlay(s);
    }
  }
}

// If the file cannot be read the old sound stays in use and the reason is returned. Voices already
// playing a short clip keep the old buffer, and later starts take the new one.
bool Mixer::reloadClip(const AudioClip& clip, std::string& error) {
  if (!impl_ || clip.file.empty()) return true;
  alcMakeContextCurrent(impl_->context);
  std::string why;
  bool ok = false;
  if (clip.length > kStreamSeconds) {
    // Streamed: each start opens the file again, so it only has to read.
    ok = SoundStream::open(clip.file, why) != nullptr;
  } else if (const ALuint b = Impl::decode(clip, why)) {
    ok = true;
    auto it = impl_->buffers.find(&clip);
    if (it == impl_->buffers.end()) {
      impl_->buffers[&clip] = b;
    } else {
      // The replaced buffer may still be playing, so it is set aside instead of deleted. An entry
      // of 0 has nothing to set aside.
      if (it->second) impl_->retired.push_back(it->second);
      it->second = b;
    }
  }
  // Old sounds that no source plays any more go now (OpenAL refuses to delete a buffer in use).
  std::erase_if(impl_->retired, [](ALuint b) {
    alDeleteBuffers(1, &b);
    return alGetError() == AL_NO_ERROR;
  });
  if (!ok) error = clip.file + ": error: " + why;
  return ok;
}

// `out` takes interleaved stereo and must hold frames * 2 floats. It is filled completely even
// without a loopback device, then with silence.
void Mixer::render(float* out, size_t frames) {
  if (!impl_ || !impl_->renderSamples) {
    std::fill(out, out + frames * 2, 0.0f);
    return;
  }
  alcMakeContextCurrent(impl_->context);
  impl_->renderSamples(impl_->device, out, static_cast<ALCsizei>(frames));
}

}  // namespace dread::view
