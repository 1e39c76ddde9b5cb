#pragma once
// Sound files of clips: Ogg Vorbis and WAV (PCM 8/16/24/32-bit or 32-bit
// float). The header alone tells a clip's channels, rate and length, so the
// checker and `dread run` read no more; the mixer decodes short clips once
// (decodeSound) and streams long ones (SoundStream).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dread {

struct SoundInfo {
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;  // samples per channel
  const char* format = "";  // "Ogg Vorbis" or "WAV"
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

// Reads the header of a sound in memory. False with a reason a designer can act on:
// empty, truncated, not a sound file, an unsupported encoding.
bool readSoundInfo(const unsigned char* data, size_t size, SoundInfo& out, std::string& error);
// The same for a file; a missing file says so.
bool readSoundFileInfo(const std::filesystem::path& file, SoundInfo& out, std::string& error);

// The whole sound as interleaved 16-bit samples (frames * channels of them).
bool decodeSound(const std::filesystem::path& file, std::vector<int16_t>& samples, SoundInfo& info,
                 std::string& error);

// Reads a long sound piece by piece, so that music never sits decoded in memory.
class SoundStream {
 public:
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;
  static std::unique_ptr<SoundStream> open(const std::filesystem::path& file, std::string& error);
  const SoundInfo& info() const { return info_; }
  // Up to `frames` frames of interleaved samples into `out`; 0 at the end.
  size_t read(int16_t* out, size_t frames);
  void seek(int64_t frame);

 private:
  SoundStream() = default;
  SoundInfo info_;
  void* vorbis_ = nullptr;            // an Ogg Vorbis decoder reading bytes_, or none for WAV
  std::vector<unsigned char> bytes_;  // the file's bytes
  size_t dataOffset_ = 0;
  int bits_ = 16;
  bool isFloat_ = false;
  int64_t position_ = 0;
};

}  // namespace dread
