#pragma once
// The mix a player hears, made by OpenAL Soft from the game's audio state
// (host/platform/audio.hpp): each voice on an OpenAL source at its object's
// place, the listener on the camera that renders, the global listener volume
// on top. It reads the game and never writes it.
//
// What the fields mean here:
// - volume 0..1 times a one-shot's scale; mute is silence; pitch is speed (<= 0 plays at 1);
// - spatialBlend 0 is flat (the same in both channels), 1 positional, between the two a
//   mix of both at (1 - blend) and blend; a streamed clip takes whichever is nearer;
// - positional sounds roll off as minDistance / distance beyond minDistance, and no
//   further than maxDistance: there and beyond, the gain is minDistance / maxDistance;
// - short clips are decoded once; clips longer than kStreamSeconds are streamed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dread {
class Runtime;
struct AudioClip;
}

namespace dread::view {

constexpr double kStreamSeconds = 12.0;

class Mixer {
 public:
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Headless: OpenAL Soft's loopback device, stereo float at `sampleRate`; the same
  // updates and renders give the same samples on every run. Null with a reason.
  static std::unique_ptr<Mixer> openLoopback(int sampleRate, std::string& error);
  // The system's default output device; null with a reason when there is none.
  static std::unique_ptr<Mixer> openDevice(std::string& error);

  // Brings the mix in line with the game after a frame: voices started, stopped,
  // moved, their settings, the listener and its volume.
  void update(const Runtime& rt);
  // Loopback only: the next `frames` frames of the mix, interleaved left/right.
  void render(float* out, size_t frames);
  // The clip's file read again (it changed on disk): sources that start from now on play
  // the new sound, those sounding now finish the old. False with "FILE: error: ..." when
  // the file no longer reads; a short clip then keeps its old sound, a streamed one (read
  // from the file as it plays) is silent until the file reads again.
  bool reloadClip(const AudioClip& clip, std::string& error);
  int sampleRate() const { return rate_; }
  // How many voices are on OpenAL sources now.
  size_t voicesSounding() const { return playing_.size(); }

  struct Impl;

 private:
  Mixer() = default;
  struct Playing;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Playing>> playing_;
  int rate_ = 0;
};

}  // namespace dread::view
