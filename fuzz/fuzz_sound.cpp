// The sound file reader: WAV chunks and Ogg pages and headers, whatever bytes a
// clip's file holds. A file it accepts has one or two channels and a rate, and
// decodes to no more frames than its header says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/scratch.hpp"
#include "host/files/sound_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dread::SoundInfo info;
  std::string error;
  if (!dread::readSoundInfo(data, size, info, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (info.channels < 1 || info.channels > 2 || info.sampleRate <= 0 || info.frames < 0) std::abort();
  const auto file = dread::fuzz::scratchFolder("fuzz_sound") / "clip";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::vector<int16_t> samples;
  dread::SoundInfo decoded;
  if (dread::decodeSound(file, samples, decoded, error)) {
    if (decoded.frames > info.frames || decoded.channels != info.channels ||
        samples.size() != static_cast<size_t>(decoded.frames) * static_cast<size_t>(decoded.channels))
      std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
