// The mix's cost: 64 positional voices around the listener mixed for one second
// of sound (OpenAL Soft's loopback device, 60 updates of 800 frames), against
// the second of real time it stands for; and decoding the largest clip of the
// game once, as a short clip is decoded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "host/core/scene.hpp"
#include "host/files/content.hpp"
#include "host/files/sound_file.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"
#include "view/sound.hpp"

namespace {

using namespace dread;

void mix64Voices(benchmark::State& state) {
  Content content;
  Diagnostics d;
  content.load(DREAD_CONTENT_DIR, d);
  Store store{":memory:"};
  Runtime rt(content, store);
  rt.loadSceneNow(content.indexOf("level1").value_or(0), d);
  rt.frame();
  const AudioClip* clip = content.assets().find<AudioClip>("enemy_die");
  for (int i = 0; i < 64; ++i) {
    const float a = static_cast<float>(i) * 0.0982f;
    GameObject& o = rt.scene()->createObject("Voice" + std::to_string(i));
    o.setPosition(glm::vec3(std::cos(a) * 8.0f, 1.0f, std::sin(a) * 8.0f));
    auto& s = o.add<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.spatialBlend = 1.0f;
    s.minDistance = 2.0f;
    s.maxDistance = 30.0f;
    s.Play();
  }
  std::string error;
  auto mixer = view::Mixer::openLoopback(48000, error);
  if (!mixer) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<float> out(2 * 800);
  mixer->update(rt);
  if (mixer->voicesSounding() < 64) {
    state.SkipWithError("fewer than 64 voices sound");
    return;
  }
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      mixer->update(rt);
      mixer->render(out.data(), 800);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Share of one core: seconds of work per second of sound (goal: at most 0.02).
  state.counters["coreShare"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(mix64Voices)->Unit(benchmark::kMillisecond);

void decodeLargestClip(benchmark::State& state) {
  std::filesystem::path largest;
  uintmax_t size = 0;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(DREAD_CONTENT_DIR) / "sounds"))
    if (e.file_size() > size) size = e.file_size(), largest = e.path();
  std::vector<int16_t> samples;
  SoundInfo info;
  std::string error;
  for (auto _ : state) {
    if (!decodeSound(largest, samples, info, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetLabel(largest.filename().string() + ", " + std::to_string(info.seconds()) + " s");
  // Seconds of decoding per second of sound.
  state.counters["perSecondOfSound"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * info.seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(decodeLargestClip)->Unit(benchmark::kMillisecond);

}  // namespace
