#pragma once
// Sound of a playtest: the scenario plays headless on its fixed frames and the
// mix a player would hear over a span is rendered through OpenAL Soft's loopback
// device, the same samples on every run on one machine.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dread::view {

struct ListenRequest {
  std::filesystem::path scenario;
  double from = 0.0;            // unscaled seconds: the mix starts at the first frame at or after it
  std::optional<double> to;     // ... and ends here (default: the playtest's end)
  int sampleRate = 48000;
};

// Interleaved stereo (left, right) samples in -1..1.
struct Sound {
  int sampleRate = 48000;
  double startsAt = 0.0;  // unscaled time of the first sample
  std::vector<float> samples;
  size_t frames() const { return samples.size() / 2; }
  // 16-bit PCM stereo WAV, whole or not at all (host/files/output_file.hpp); false with
  // "FILE: error: ..." in `error`.
  bool writeWav(const std::filesystem::path& file, std::string& error) const;
};

// The audio of frame k starts at sample round((t_k - startsAt) * rate): what frame k
// started is heard from there. False with a reason: an invalid scenario, no loopback
// device, or a run that ended before `from`.
bool listenScenario(const ListenRequest& request, Sound& out, std::string& error);

}  // namespace dread::view
