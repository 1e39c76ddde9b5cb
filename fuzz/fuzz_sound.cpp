// The sound file reader: WAV chunks and Ogg pages and headers, whatever bytes a
// clip's file holds. A file it accepts has one or two channels and a rate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/files/sound_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dread::SoundInfo info;
  std::string error;
  if (dread::readSoundInfo(data, size, info, error)) {
    if (info.channels < 1 || info.channels > 2 || info.sampleRate <= 0 || info.frames < 0) std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
