// Measures of the mix: short playtests of tests/content's sound_cases scene are
// rendered through OpenAL Soft's loopback device, the path of `dread listen`,
// and judged by channel levels over spans, never by whole files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "playtest/scenario.hpp"
#include "host/core/scene.hpp"
#include "host/files/content.hpp"
#include "host/files/sound_file.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/camera.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"
#include "view/asset_reload.hpp"
#include "view/listen.hpp"
#include "view/sound.hpp"

namespace dread::view {
namespace {

namespace fs = std::filesystem;
const fs::path kSource = DREAD_SOURCE_DIR;

// A playtest of the sound scene with these steps, in a file of its own.
fs::path playtest(const std::string& name, const std::string& steps, double until) {
  const fs::path dir = fs::temp_directory_path() / ("dread_sound_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / (name + ".yaml");
  std::ofstream(file) << "content: " << (kSource / "tests/content").string() << "\nstart: sound_cases\nuntil: "
                      << until << "\nsteps:\n  - {at: 0.05, call: Ear, op: VolumeValueChange.SetVolume, arg: 1}\n"
                      << steps;
  return file;
}

Sound listen(const fs::path& file, double from = 0.0, std::optional<double> to = std::nullopt) {
  Sound s;
  std::string error;
  // No loopback device is a failure here, never a pass: the mix could not be measured.
  EXPECT_TRUE(listenScenario({file, from, to, 48000}, s, error)) << error;
  return s;
}

// Root mean square of one channel (0 left, 1 right) over [from, to) in unscaled seconds.
double rms(const Sound& s, int channel, double from, double to) {
  const auto first = static_cast<size_t>(std::max(0.0, (from - s.startsAt) * s.sampleRate));
  const auto last = std::min(s.frames(), static_cast<size_t>(std::max(0.0, (to - s.startsAt) * s.sampleRate)));
  if (last <= first) return 0.0;
  double sum = 0.0;
  for (size_t i = first; i < last; ++i) sum += static_cast<double>(s.samples[2 * i + channel]) * s.samples[2 * i + channel];
  return std::sqrt(sum / static_cast<double>(last - first));
}

TEST(Sound, LoopbackDeviceRendersWithoutASoundCard) {
  std::string error;
  auto m = Mixer::openLoopback(48000, error);
  ASSERT_TRUE(m) << "the mix cannot be rendered headless: " << error;
  std::vector<float> out(2 * 480, 1.0f);
  m->render(out.data(), 480);
  for (float v : out) ASSERT_EQ(v, 0.0f);  // nothing plays: silence
}

// Where a source stands and how it is set, and what each channel must show.
struct PlaceCase {
  const char* name;
  const char* object;
  double minLoud;       // the louder channel's level at least (the tone alone is about 0.5)
  double leftOverRight;  // left / right at least (or, below 1, at most its inverse: the same both ways)
};

TEST(Sound, PlacementAndBlendShowInTheChannels) {
  const PlaceCase cases[] = {
      {"left", "Left", 0.05, 10.0},  // positional, 5 m to the left: the left channel by a clear margin
      {"flat", "Flat", 0.05, 0.0},   // the same place, spatialBlend 0: both channels alike
  };
  for (const PlaceCase& c : cases) {
    Sound s = listen(playtest(c.name, std::string("  - {at: 0.1, activate: ") + c.object + "}\n", 0.6));
    const double l = rms(s, 0, 0.2, 0.5), r = rms(s, 1, 0.2, 0.5);
    EXPECT_GT(std::max(l, r), c.minLoud) << c.name;
    if (c.leftOverRight > 0.0) {
      EXPECT_GT(l, c.leftOverRight * r) << c.name << ": left " << l << ", right " << r;
    } else {
      EXPECT_NEAR(l, r, 0.01 * l) << c.name << ": left " << l << ", right " << r;
    }
  }
  Sound half = listen(playtest("half", "  - {at: 0.1, activate: Half}\n", 0.6));
  const double l = rms(half, 0, 0.2, 0.5), r = rms(half, 1, 0.2, 0.5);
  // Half positional: the flat half in both channels (half the flat level), the positional half on the left.
  Sound flat = listen(playtest("flat", "  - {at: 0.1, activate: Flat}\n", 0.6));
  EXPECT_NEAR(r, 0.5 * rms(flat, 1, 0.2, 0.5), 0.01);
  EXPECT_GT(l, 1.2 * r);
}

TEST(Sound, BeyondMaxDistanceTheRollOffStopsAtMinOverMax) {
  Sound near = listen(playtest("near", "  - {at: 0.1, activate: Near}\n", 0.6));
  Sound far = listen(playtest("far", "  - {at: 0.1, activate: Far}\n", 0.6));
  const double n = rms(near, 0, 0.2, 0.5), f = rms(far, 0, 0.2, 0.5);
  ASSERT_GT(n, 0.05);
  // minDistance 2, maxDistance 20, the far one at 60: gain 2 / 20 against 1.
  EXPECT_NEAR(f / n, 0.1, 0.01) << "near " << n << ", far " << f;
}

TEST(Sound, ListenerVolumeScalesTheWholeMix) {
  auto level = [](const char* name, const char* volume) {
    Sound s = listen(playtest(name, std::string("  - {at: 0.1, activate: Flat}\n  - {at: 0.1, call: Ear, op: "
                                                "VolumeValueChange.SetVolume, arg: ") + volume + "}\n", 0.6));
    return rms(s, 0, 0.2, 0.5);
  };
  const double full = level("volume1", "1"), half = level("volume05", "0.5"), none = level("volume0", "0");
  ASSERT_GT(full, 0.05);
  EXPECT_NEAR(half / full, 0.5, 0.03);
  EXPECT_LT(none, 1e-5);
}

TEST(Sound, LoudSoundsTogetherAreLimitedNotClipped) {
  // Four sources near the ear at full volume sum past full scale; the mix holds its peaks below it.
  Sound s = listen(playtest("loud", "  - {at: 0.1, activate: Flat}\n  - {at: 0.1, activate: Near}\n"
                                    "  - {at: 0.1, activate: Half}\n  - {at: 0.1, activate: Music}\n", 0.6));
  Sound one = listen(playtest("one", "  - {at: 0.1, activate: Flat}\n", 0.6));
  float peak = 0.0f, onePeak = 0.0f;
  for (float v : s.samples) peak = std::max(peak, std::abs(v));
  for (float v : one.samples) onePeak = std::max(onePeak, std::abs(v));
  ASSERT_GT(onePeak, 0.3f);
  EXPECT_GT(rms(s, 0, 0.2, 0.5), 1.5 * rms(one, 0, 0.2, 0.5));  // all four sound
  EXPECT_LE(peak, 1.0f);
}

TEST(Sound, MutedIsSilentAndPausedStillPlaysMusic) {
  Sound muted = listen(playtest("muted", "  - {at: 0.1, activate: Muted}\n", 0.6));
  EXPECT_LT(std::max(rms(muted, 0, 0.1, 0.6), rms(muted, 1, 0.1, 0.6)), 1e-5);

  // The stereo music, streamed: its own left and right, on while the game is paused.
  Sound paused = listen(playtest("paused", "  - {at: 0.1, activate: Music}\n  - {at: 0.5, timeScale: 0}\n", 3.0));
  const double before = rms(paused, 0, 0.2, 0.5), during = rms(paused, 0, 1.0, 2.9);
  EXPECT_GT(before, 0.05);
  EXPECT_NEAR(during, before, 0.1 * before);
  EXPECT_GT(rms(paused, 1, 1.0, 2.9), 0.05);
}

TEST(Sound, ALoopSoundsOnAndAOneShotEndsWithItsClip) {
  // The tone lasts 0.5 s.
  Sound loop = listen(playtest("loop", "  - {at: 0.1, activate: Flat}\n", 2.0));
  EXPECT_GT(rms(loop, 0, 1.65, 1.95), 0.05) << "a loop after three lengths";
  Sound once = listen(playtest("once", "  - {at: 0.1, activate: Once}\n", 1.2));
  EXPECT_GT(rms(once, 0, 0.15, 0.55), 0.05);
  EXPECT_LT(rms(once, 0, 0.7, 1.2), 1e-5) << "a one-shot after its length";
  // A sound after one that ended plays on the OpenAL source the first one left.
  Sound next = listen(playtest("next", "  - {at: 0.1, activate: Once}\n  - {at: 0.8, activate: Flat}\n", 1.3));
  EXPECT_LT(rms(next, 0, 0.65, 0.8), 1e-5);
  EXPECT_GT(rms(next, 0, 0.85, 1.25), 0.05) << "the second sound is heard";
}

TEST(Sound, TheSameRunGivesTheSameSamples) {
  const fs::path f = playtest("same", "  - {at: 0.1, activate: Left}\n  - {at: 0.2, activate: Music}\n", 0.8);
  Sound a = listen(f), b = listen(f);
  ASSERT_GT(a.frames(), 0u);
  EXPECT_EQ(a.samples, b.samples);
}

// The designer's scare: the scream is heard from the frame the timeline gives for it.
TEST(Sound, AScaresSoundStartsAtItsTimelineFrame) {
  const fs::path file = kSource / "tests/content/scenarios/designer/scare.yaml";
  ScenarioOptions opt;
  std::ostringstream timeline, errors;
  ASSERT_FALSE(runScenario(file, opt, timeline, errors).invalid) << errors.str();
  // "T  FRAME  sound  ScareCam  plays scare_scream volume 1"
  std::smatch m;
  const std::string text = timeline.str();
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(([0-9.]+)\s+([0-9]+)\s+sound\s+ScareCam\s+plays scare_scream)")))
      << text;
  const double at = std::stod(m[1]);
  Sound s = listen(file);
  size_t first = 0;
  while (first < s.frames() && std::abs(s.samples[2 * first]) < 1e-4 && std::abs(s.samples[2 * first + 1]) < 1e-4) ++first;
  ASSERT_LT(first, s.frames()) << "the scare is never heard";
  const double heard = s.startsAt + static_cast<double>(first) / s.sampleRate;
  EXPECT_NEAR(heard, at, 1.0 / 60.0) << "heard at " << heard << " s, the timeline says " << at << " s (frame " << m[2] << ")";
}

// The sound scene run frame by frame in the test, so that it can call what
// behaviours call: Play, PlayOneShot, Stop, PlayClipAtPoint, with fields set between.
struct Live {
  Content content;
  Store store{":memory:"};
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<Mixer> mixer;
  Sound out;
  const AudioClip* tone = nullptr;
  explicit Live(const fs::path& folder = kSource / "tests/content") {
    Diagnostics d;
    content.load(folder, d);
    rt = std::make_unique<Runtime>(content, store);
    rt->loadSceneNow(content.indexOf("sound_cases").value_or(-1), d);
    EXPECT_TRUE(d.empty()) << d.front().format();
    rt->frame();
    std::string error;
    mixer = Mixer::openLoopback(48000, error);
    EXPECT_TRUE(mixer) << error;
    tone = content.assets().find<AudioClip>("tone");
  }
  AudioSource& source(const char* path) {
    GameObject* o = rt->scene()->find(path);
    return *o->get<AudioSource>();
  }
  // Frames of 1/60 s: the mix of each after it, 800 samples.
  void run(double seconds) {
    for (int f = 0; f < static_cast<int>(std::lround(seconds * 60)); ++f) {
      mixer->update(*rt);
      const size_t have = out.frames();
      out.samples.resize((have + 800) * 2);
      mixer->render(out.samples.data() + have * 2, 800);
      rt->frame();
    }
  }
  double now() const { return static_cast<double>(out.frames()) / 48000.0; }
  double level(int channel, double from, double to) const { return rms(out, channel, from, to); }
  // Upward zero crossings per second of the left channel over a span: the pitch of a tone.
  double frequency(double from, double to) const {
    int ups = 0;
    for (auto i = static_cast<size_t>(from * 48000); i + 1 < static_cast<size_t>(to * 48000); ++i)
      ups += out.samples[2 * i] <= 0.0f && out.samples[2 * i + 2] > 0.0f;
    return ups / (to - from);
  }
};

TEST(Sound, PlayStopOneShotsPitchAndVolumeOnALiveSource) {
  Live live;
  ASSERT_TRUE(live.mixer && live.tone);
  AudioSource& flat = live.source("Flat");
  flat.loop = false;
  flat.playOnAwake = false;
  live.rt->scene()->find("Flat")->SetActive(true);
  live.run(0.1);
  EXPECT_LT(live.level(0, 0.0, 0.1), 1e-5) << "nothing plays before Play";

  const double t0 = live.now();
  flat.Play();
  live.run(0.3);
  const double full = live.level(0, t0 + 0.02, t0 + 0.3);
  EXPECT_GT(full, 0.05);
  EXPECT_NEAR(live.frequency(t0 + 0.02, t0 + 0.3), 440.0, 15.0);

  const double t1 = live.now();
  flat.Stop();
  live.run(0.2);
  EXPECT_LT(live.level(0, t1 + 0.02, t1 + 0.2), 1e-5) << "Stop silences";

  // Volume 0.5: half the amplitude; pitch 2: an octave up, and over in half the clip's length.
  flat.volume = 0.5f;
  flat.pitch = 2.0f;
  const double t2 = live.now();
  flat.Play();
  live.run(0.5);
  EXPECT_NEAR(live.level(0, t2 + 0.02, t2 + 0.2) / full, 0.5, 0.03);
  EXPECT_NEAR(live.frequency(t2 + 0.02, t2 + 0.2), 880.0, 25.0);
  EXPECT_LT(live.level(0, t2 + 0.3, t2 + 0.5), 1e-5);

  // A one-shot at its scale, beside nothing else.
  flat.volume = 1.0f;
  flat.pitch = 1.0f;
  const double t3 = live.now();
  flat.PlayOneShot(live.tone, 0.25f);
  live.run(0.7);
  EXPECT_NEAR(live.level(0, t3 + 0.02, t3 + 0.4) / full, 0.25, 0.03);
  EXPECT_LT(live.level(0, t3 + 0.55, t3 + 0.7), 1e-5);

  // A one-shot at a point, 5 m to the listener's left: the left channel, then gone with its object.
  const double t4 = live.now();
  PlayClipAtPoint(live.tone, glm::vec3(-5, 0, 0));
  live.run(0.7);
  const double l = live.level(0, t4 + 0.02, t4 + 0.4), r = live.level(1, t4 + 0.02, t4 + 0.4);
  EXPECT_GT(l, 0.02);
  EXPECT_GT(l, 10 * r);
  EXPECT_LT(live.level(0, t4 + 0.55, t4 + 0.7), 1e-5);
  EXPECT_EQ(live.rt->scene()->find("One shot audio"), nullptr);
}

// The listener is the camera that renders: turned about, the left source is on its right;
// a camera switched on over it (a scare's) hears from where it stands.
TEST(Sound, TheListenerIsTheCameraThatRenders) {
  Live live;
  ASSERT_TRUE(live.mixer);
  live.rt->scene()->find("Left")->SetActive(true);
  live.run(0.3);
  EXPECT_GT(live.level(0, 0.1, 0.3), 10 * live.level(1, 0.1, 0.3));
  GameObject& ear = *live.rt->scene()->find("Ear");
  ear.setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  const double t = live.now();
  live.run(0.3);
  EXPECT_GT(live.level(1, t + 0.05, t + 0.3), 10 * live.level(0, t + 0.05, t + 0.3)) << "turned about";

  // Another camera, deeper, 1 m from the source: it renders, and hears it at full gain (5 m gave 1/5).
  ear.setRotation(glm::quat(1, 0, 0, 0));
  GameObject& scare = live.rt->scene()->createObject("ScareCam");
  scare.setPosition(glm::vec3(-5, 0, -1));
  scare.add<Camera>().depth = 5;
  const double t2 = live.now();
  live.run(0.3);
  const double before = live.level(0, 0.1, 0.3), after = live.level(0, t2 + 0.05, t2 + 0.3);
  EXPECT_GT(after, 2 * before) << "before " << before << ", after " << after;
}

// A clip decodes to the length its header says (the timelines count with it), has sound in every
// channel, and a stream seeks to the very frame: what it reads there is what the whole decode holds.
TEST(Sound, ClipsDecodeToTheirHeaderLengthAndSeekToTheFrame) {
  struct Case {
    const char* file;
    int channels;
    int64_t frames;
  };
  const Case cases[] = {{"tests/content/sounds/music.ogg", 2, 960000}, {"tests/content/sounds/scare_scream.ogg", 1, 72000},
                        {"tests/content/sounds/tone.wav", 1, 12000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SoundInfo header, info;
    std::vector<int16_t> all;
    std::string error;
    ASSERT_TRUE(readSoundFileInfo(kSource / c.file, header, error)) << error;
    ASSERT_TRUE(decodeSound(kSource / c.file, all, info, error)) << error;
    EXPECT_EQ(header.frames, c.frames);
    EXPECT_EQ(info.frames, header.frames);
    EXPECT_EQ(info.channels, c.channels);
    ASSERT_EQ(all.size(), static_cast<size_t>(c.frames) * static_cast<size_t>(c.channels));
    for (int ch = 0; ch < c.channels; ++ch) {
      double sum = 0;
      for (size_t i = static_cast<size_t>(ch); i < all.size(); i += static_cast<size_t>(c.channels)) sum += double(all[i]) * all[i];
      EXPECT_GT(std::sqrt(sum / static_cast<double>(c.frames)), 300.0) << "channel " << ch << " is silent";
    }
    auto stream = SoundStream::open(kSource / c.file, error);
    ASSERT_TRUE(stream) << error;
    const int64_t at = c.frames / 2 + 17;
    stream->seek(at);
    std::vector<int16_t> piece(4096 * static_cast<size_t>(c.channels));
    ASSERT_EQ(stream->read(piece.data(), 4096), 4096u);
    const auto from = all.begin() + at * c.channels;
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), from)) << "the stream read elsewhere than frame " << at;
    // Read to the end: no frame past the header's length.
    stream->seek(c.frames - 100);
    EXPECT_EQ(stream->read(piece.data(), 4096), 100u);
    EXPECT_EQ(stream->read(piece.data(), 4096), 0u);
  }
}

// A 16-bit mono WAV of `samples` at `rate`.
void writeWav(const fs::path& file, const std::vector<int16_t>& samples, int rate) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream f(file, std::ios::binary);
  f << "RIFF" << u32(36 + bytes) << "WAVEfmt " << u32(16) << u16(1) << u16(1) << u32(static_cast<uint32_t>(rate))
    << u32(static_cast<uint32_t>(rate) * 2) << u16(2) << u16(16) << "data" << u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The clip's file changed on disk: what starts after the reload plays the new sound; a file
// that no longer reads keeps the last sound that did and says why.
TEST(Sound, AReloadedClipPlaysItsNewSoundAndABrokenFileKeepsTheOld) {
  Live live;
  ASSERT_TRUE(live.mixer && live.tone);
  std::vector<int16_t> tone;
  SoundInfo info;
  std::string error;
  ASSERT_TRUE(decodeSound(live.tone->file, tone, info, error)) << error;
  const fs::path file = fs::temp_directory_path() / ("dread_reload_tone_" + std::to_string(::getpid()) + ".wav");
  writeWav(file, tone, info.sampleRate);
  AudioClip& clip = *live.content.assets().findMutable<AudioClip>("tone");
  clip.file = file.string();
  AudioSource& flat = live.source("Flat");
  flat.loop = false;
  flat.playOnAwake = false;
  live.rt->scene()->find("Flat")->SetActive(true);
  // Each step changes the file (or not), reloads, then plays the clip once and measures it.
  std::vector<int16_t> quarter = tone;
  for (int16_t& v : quarter) v = static_cast<int16_t>(v / 4);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool reads;
    double level;  // against the first play
  };
  const Step steps[] = {
      {"as it was", [] {}, true, 1.0},
      {"a quarter as loud", [&] { writeWav(file, quarter, info.sampleRate); }, true, 0.25},
      {"not a sound any more", [&] { std::ofstream(file, std::ios::binary) << "not a sound"; }, false, 0.25},
      {"cut inside its header", [&] { std::ofstream(file, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt "; }, false, 0.25},
      {"back at full level", [&] { writeWav(file, tone, info.sampleRate); }, true, 1.0},
  };
  double first = 0.0;
  for (const Step& s : steps) {
    s.change();
    std::string why;
    EXPECT_EQ(live.mixer->reloadClip(clip, why), s.reads) << s.what << ": " << why;
    if (!s.reads) {
      EXPECT_EQ(why.rfind(file.string() + ": error: ", 0), 0u) << s.what << ": " << why;
    }
    const double t = live.now();
    flat.Play();
    live.run(0.6);
    const double level = live.level(0, t + 0.02, t + 0.4);
    if (first == 0.0) first = level;
    ASSERT_GT(first, 0.05);
    EXPECT_NEAR(level / first, s.level, 0.03) << s.what;
  }
  std::error_code ec;
  fs::remove(file, ec);
}

// What `dread play` does once a second: the watcher finds the clip's file changed and reads it
// into the mix, and names the file when it no longer reads.
TEST(Sound, TheSessionsWatcherReadsAChangedClipAgainAndNamesABrokenOne) {
  const fs::path folder = fs::temp_directory_path() / ("dread_reload_content_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::copy(kSource / "tests/content", folder, fs::copy_options::recursive);
  const fs::path file = folder / "sounds/tone.wav";
  {
    Live live(folder);
    ASSERT_TRUE(live.mixer && live.tone);
    AssetReload watcher;
    watcher.check(*live.rt, live.mixer.get(), nullptr);  // takes the files as they are
    watcher.check(*live.rt, live.mixer.get(), nullptr);
    EXPECT_TRUE(watcher.read().empty());
    std::vector<int16_t> tone;
    SoundInfo info;
    std::string error;
    ASSERT_TRUE(decodeSound(file, tone, info, error)) << error;
    for (int16_t& v : tone) v = static_cast<int16_t>(v / 2);
    writeWav(file, tone, info.sampleRate);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    watcher.check(*live.rt, live.mixer.get(), nullptr);
    ASSERT_EQ(watcher.read().size(), 1u);
    EXPECT_EQ(watcher.read()[0], file);
    EXPECT_FALSE(watcher.failed());
    EXPECT_TRUE(watcher.errors().empty());

    std::ofstream(file, std::ios::binary) << "RIFF";
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(4));
    watcher.check(*live.rt, live.mixer.get(), nullptr);
    EXPECT_TRUE(watcher.failed());
    ASSERT_EQ(watcher.errors().size(), 1u);
    EXPECT_EQ(watcher.errors()[0].rfind(file.string() + ": error: ", 0), 0u) << watcher.errors()[0];
    // Unchanged since: no new failure, the error stands until the file reads again.
    watcher.check(*live.rt, live.mixer.get(), nullptr);
    EXPECT_FALSE(watcher.failed());
    EXPECT_EQ(watcher.errors().size(), 1u);
    // The half-level sound stays in use.
    AudioSource& flat = live.source("Flat");
    flat.loop = false;
    flat.playOnAwake = false;
    live.rt->scene()->find("Flat")->SetActive(true);
    const double t = live.now();
    flat.Play();
    live.run(0.5);
    EXPECT_GT(live.level(0, t + 0.02, t + 0.4), 0.05);
  }
  fs::remove_all(folder);
}

TEST(Sound, FileHeadersSayWhatIsWrong) {
  SoundInfo info;
  std::string error;
  ASSERT_TRUE(readSoundFileInfo(kSource / "tests/content/sounds/tone.wav", info, error)) << error;
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.sampleRate, 24000);
  EXPECT_DOUBLE_EQ(info.seconds(), 0.5);
  ASSERT_TRUE(readSoundFileInfo(kSource / "tests/content/sounds/music.ogg", info, error)) << error;
  EXPECT_EQ(info.channels, 2);
  EXPECT_DOUBLE_EQ(info.seconds(), 20.0);

  std::ifstream in(kSource / "tests/content/sounds/music.ogg", std::ios::binary);
  const std::vector<unsigned char> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream win(kSource / "tests/content/sounds/tone.wav", std::ios::binary);
  const std::vector<unsigned char> wav((std::istreambuf_iterator<char>(win)), std::istreambuf_iterator<char>());
  // A vendor text of 2 GB declared in the comment header (found by fuzz_sound: the decoder would
  // allocate and fill it).
  std::vector<unsigned char> bigVendor = ogg;
  const unsigned char comment[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  const auto c = std::search(bigVendor.begin(), bigVendor.end(), std::begin(comment), std::end(comment));
  ASSERT_NE(c, bigVendor.end());
  c[7] = 0xf0, c[8] = 0xff, c[9] = 0xff, c[10] = 0x7f;
  // A sample rate of 4294919296 Hz in the identification header (found by fuzz_sound).
  std::vector<unsigned char> fastRate = ogg;
  const unsigned char ident[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
  const auto id = std::search(fastRate.begin(), fastRate.end(), std::begin(ident), std::end(ident));
  ASSERT_NE(id, fastRate.end());
  id[12] = 0x80, id[13] = 0x44, id[14] = 0xff, id[15] = 0xff;
  // Two streams one after the other (the second of another serial number, its pages' checksums made
  // again): a clip is one, of one length.
  std::ifstream sin(kSource / "tests/content/sounds/scare_scream.ogg", std::ios::binary);
  std::vector<unsigned char> chained = ogg;
  const size_t second = chained.size();
  chained.insert(chained.end(), std::istreambuf_iterator<char>(sin), std::istreambuf_iterator<char>());
  for (size_t at = second; at + 27 <= chained.size();) {
    unsigned char* page = chained.data() + at;
    size_t size = 27 + page[26];
    for (int i = 0; i < page[26]; ++i) size += page[27 + i];
    page[14] = 2;  // the serial number
    std::fill(page + 22, page + 26, 0);
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
      crc ^= static_cast<uint32_t>(page[i]) << 24;
      for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    at += size;
  }
  struct Bad {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* says;
  };
  const Bad bad[] = {
      {"empty", {}, "empty"},
      {"ogg cut in half", {ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2)}, "truncated"},
      {"wav cut short", {wav.begin(), wav.begin() + 1000}, "truncated"},
      {"wav header only", {wav.begin(), wav.begin() + 20}, "truncated"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "unreadable"},
      {"ogg whose comment header declares 2 GB", bigVendor, "the Ogg Vorbis comment header declares more than it holds"},
      {"ogg of 4294919296 Hz", fastRate, "the Ogg sample rate 4294919296 Hz is out of range"},
      {"two chained ogg streams", chained, "the Ogg file chains 2 streams; a clip is one"},
  };
  for (const Bad& b : bad) {
    error.clear();
    EXPECT_FALSE(readSoundInfo(b.bytes.data(), b.bytes.size(), info, error)) << b.what;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.what << ": " << error;
  }
  EXPECT_FALSE(readSoundFileInfo(kSource / "tests/content/sounds/none.ogg", info, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace dread::view
