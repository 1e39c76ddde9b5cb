#include "host/files/sound_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace dread {

namespace {

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct WavLayout {
  int channels = 0, rate = 0, bits = 0;
  bool isFloat = false;
  size_t dataOffset = 0, dataSize = 0;
};

bool parseWav(const unsigned char* d, size_t n, WavLayout& w, std::string& error) {
  if (n < 12) {
    error = "truncated: the WAV header ends after " + std::to_string(n) + " bytes";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (true) {
    if (at + 8 > n) {
      error = haveFormat ? "truncated: the WAV file has no 'data' chunk" : "truncated: the WAV file has no 'fmt ' chunk";
      return false;
    }
    const unsigned char* c = d + at;
    const size_t size = le32(c + 4);
    const size_t body = at + 8;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > n) {
        error = "truncated: the WAV 'fmt ' chunk is cut short";
        return false;
      }
      uint16_t tag = le16(d + body);
      w.channels = le16(d + body + 2);
      w.rate = static_cast<int>(std::min<uint32_t>(le32(d + body + 4), 1u << 30));
      w.bits = le16(d + body + 14);
      if (tag == 0xFFFE && size >= 26 && body + 26 <= n) tag = le16(d + body + 24);  // extensible: the sub-format
      if (tag == 3 && w.bits == 32) {
        w.isFloat = true;
      } else if (tag != 1 || (w.bits != 8 && w.bits != 16 && w.bits != 24 && w.bits != 32)) {
        error = "unsupported WAV encoding (format " + std::to_string(tag) + ", " + std::to_string(w.bits) +
                " bits): write 16-bit PCM or Ogg Vorbis";
        return false;
      }
      if (w.channels < 1 || w.channels > 2) {
        error = "the WAV file has " + std::to_string(w.channels) + " channels; clips are mono or stereo";
        return false;
      }
      if (w.rate < 1000 || w.rate > 384000) {
        error = "the WAV sample rate " + std::to_string(w.rate) + " Hz is out of range";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      if (!haveFormat) {
        error = "unreadable: the WAV 'data' chunk comes before its 'fmt ' chunk";
        return false;
      }
      const size_t frameBytes = static_cast<size_t>(w.channels) * static_cast<size_t>(w.bits / 8);
      if (size > n - body) {
        error = "truncated: the WAV data says " + std::to_string(size) + " bytes, the file holds " +
                std::to_string(n - body);
        return false;
      }
      w.dataOffset = body;
      w.dataSize = size - size % frameBytes;
      return true;
    }
    if (size > n - body) {
      error = "truncated: a WAV chunk runs past the end of the file";
      return false;
    }
    at = body + size + (size & 1);
  }
}

// Walks the Ogg pages: each one whole, the last one marked as the end of the stream.
bool checkOggPages(const unsigned char* d, size_t n, std::string& error) {
  size_t at = 0;
  bool last = false;
  while (at < n) {
    if (n - at < 27) {
      error = "truncated: the Ogg file ends inside a page header";
      return false;
    }
    if (std::memcmp(d + at, "OggS", 4) != 0) {
      error = "unreadable: no Ogg page at byte " + std::to_string(at);
      return false;
    }
    const size_t segments = d[at + 26];
    if (n - at < 27 + segments) {
      error = "truncated: the Ogg file ends inside a page header";
      return false;
    }
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += d[at + 27 + i];
    const size_t end = at + 27 + segments + body;
    if (end > n) {
      error = "truncated: the last Ogg page is cut short";
      return false;
    }
    last = (d[at + 5] & 0x04) != 0;
    at = end;
  }
  if (!last) {
    error = "truncated: the Ogg stream has no end page";
    return false;
  }
  return true;
}

// The Vorbis comment header (the stream's second packet) declares the lengths of its vendor text
// and comments, and the decoder allocates and fills what they say before it looks at the packet's
// end: a length of 2 GB in a file of 4 KB costs 2 GB. Each must fit in what the packet holds.
// Pages already checked whole (checkOggPages); one logical stream, as the decoder reads.
bool checkOggComments(const unsigned char* d, size_t n, std::string& error) {
  std::vector<unsigned char> packet;
  int packets = 0;
  for (size_t at = 0; at < n && packets < 2;) {
    const size_t segments = d[at + 26];
    const size_t start = at + 27 + segments;
    size_t body = start;
    for (size_t i = 0; i < segments; ++i) {
      const size_t len = d[at + 27 + i];
      if (packets == 1) packet.insert(packet.end(), d + body, d + body + len);
      body += len;
      if (len < 255 && ++packets == 2) break;
    }
    size_t end = start;
    for (size_t i = 0; i < segments; ++i) end += d[at + 27 + i];
    at = end;
  }
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return true;
  size_t at = 7;
  const auto lengthFits = [&](uint64_t per) {
    if (packet.size() - at < 4) return false;
    const uint64_t len = le32(packet.data() + at);
    at += 4;
    if (len * per > packet.size() - at) return false;
    if (per == 1) at += static_cast<size_t>(len);
    return true;
  };
  bool ok = lengthFits(1);  // the vendor text
  const size_t countAt = at;
  if (ok && (ok = lengthFits(4))) {
    const uint32_t comments = le32(packet.data() + countAt);
    for (uint32_t i = 0; ok && i < comments; ++i) ok = lengthFits(1);
  }
  if (!ok) error = "unreadable: the Ogg Vorbis comment header declares more than it holds";
  return ok;
}

bool readOgg(const unsigned char* d, size_t n, SoundInfo& out, std::string& error) {
  if (!checkOggPages(d, n, error)) return false;
  if (!checkOggComments(d, n, error)) return false;
  if (n > static_cast<size_t>(INT32_MAX)) {
    error = "the Ogg file is too large";
    return false;
  }
  int code = 0;
  stb_vorbis* v = stb_vorbis_open_memory(d, static_cast<int>(n), &code, nullptr);
  if (!v) {
    error = "unreadable: not an Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
    return false;
  }
  const stb_vorbis_info vi = stb_vorbis_get_info(v);
  out.channels = vi.channels;
  out.frames = stb_vorbis_stream_length_in_samples(v);
  out.format = "Ogg Vorbis";
  stb_vorbis_close(v);
  if (out.channels < 1 || out.channels > 2) {
    error = "the Ogg file has " + std::to_string(out.channels) + " channels; clips are mono or stereo";
    return false;
  }
  // As for WAV (found by fuzz_sound: a rate of 4294919296 Hz read as a negative one).
  if (vi.sample_rate < 1000 || vi.sample_rate > 384000) {
    error = "the Ogg sample rate " + std::to_string(vi.sample_rate) + " Hz is out of range";
    return false;
  }
  out.sampleRate = static_cast<int>(vi.sample_rate);
  return true;
}

bool readFile(const std::filesystem::path& file, std::vector<unsigned char>& bytes, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "missing sound file " + file.string();
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the sound file " + file.string();
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool isOgg(const unsigned char* d, size_t n) { return n >= 4 && std::memcmp(d, "OggS", 4) == 0; }
bool isWav(const unsigned char* d, size_t n) { return n >= 4 && std::memcmp(d, "RIFF", 4) == 0; }

int16_t wavSample(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    if (!std::isfinite(f)) f = 0.0f;
    return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
  }
  switch (bits) {
    case 8: return static_cast<int16_t>((p[0] - 128) * 256);
    case 16: return static_cast<int16_t>(le16(p));
    case 24: return static_cast<int16_t>(p[1] | p[2] << 8);
    default: return static_cast<int16_t>(p[2] | p[3] << 8);
  }
}

}  // namespace

bool readSoundInfo(const unsigned char* d, size_t n, SoundInfo& out, std::string& error) {
  out = {};
  if (n == 0) {
    error = "the sound file is empty";
    return false;
  }
  if (isOgg(d, n)) return readOgg(d, n, out, error);
  if (isWav(d, n)) {
    if (n < 12 || std::memcmp(d + 8, "WAVE", 4) != 0) {
      error = n < 12 ? "truncated: the WAV header is cut short" : "unreadable: a RIFF file that is not WAVE";
      return false;
    }
    WavLayout w;
    if (!parseWav(d, n, w, error)) return false;
    out.channels = w.channels;
    out.sampleRate = w.rate;
    out.frames = static_cast<int64_t>(w.dataSize / (static_cast<size_t>(w.channels) * static_cast<size_t>(w.bits / 8)));
    out.format = "WAV";
    return true;
  }
  error = "unreadable: neither Ogg Vorbis nor WAV";
  return false;
}

bool readSoundFileInfo(const std::filesystem::path& file, SoundInfo& out, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!readFile(file, bytes, error)) return false;
  return readSoundInfo(bytes.data(), bytes.size(), out, error);
}

bool decodeSound(const std::filesystem::path& file, std::vector<int16_t>& samples, SoundInfo& info,
                 std::string& error) {
  auto s = SoundStream::open(file, error);
  if (!s) return false;
  info = s->info();
  samples.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0);
  size_t got = 0;
  while (got < static_cast<size_t>(info.frames)) {
    const size_t n = s->read(samples.data() + got * static_cast<size_t>(info.channels), static_cast<size_t>(info.frames) - got);
    if (n == 0) break;
    got += n;
  }
  samples.resize(got * static_cast<size_t>(info.channels));
  info.frames = static_cast<int64_t>(got);
  return true;
}

SoundStream::~SoundStream() {
  if (vorbis_) stb_vorbis_close(static_cast<stb_vorbis*>(vorbis_));
}

std::unique_ptr<SoundStream> SoundStream::open(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<SoundStream> s(new SoundStream);
  std::vector<unsigned char> bytes;
  if (!readFile(file, bytes, error)) return nullptr;
  if (!readSoundInfo(bytes.data(), bytes.size(), s->info_, error)) return nullptr;
  if (isOgg(bytes.data(), bytes.size())) {
    int code = 0;
    s->vorbis_ = stb_vorbis_open_filename(file.c_str(), &code, nullptr);
    if (!s->vorbis_) {
      error = "unreadable: the Ogg Vorbis decoder stopped (error " + std::to_string(code) + ")";
      return nullptr;
    }
    return s;
  }
  WavLayout w;
  parseWav(bytes.data(), bytes.size(), w, error);
  s->dataOffset_ = w.dataOffset;
  s->bits_ = w.bits;
  s->isFloat_ = w.isFloat;
  s->wav_ = std::move(bytes);
  return s;
}

size_t SoundStream::read(int16_t* out, size_t frames) {
  const size_t ch = static_cast<size_t>(info_.channels);
  if (vorbis_) {
    size_t got = 0;
    while (got < frames) {
      const size_t want = std::min<size_t>(frames - got, 1 << 20);
      const int n = stb_vorbis_get_samples_short_interleaved(static_cast<stb_vorbis*>(vorbis_), info_.channels,
                                                             out + got * ch, static_cast<int>(want * ch));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    position_ += static_cast<int64_t>(got);
    return got;
  }
  const size_t left = static_cast<size_t>(std::max<int64_t>(0, info_.frames - position_));
  const size_t n = std::min(frames, left);
  const size_t bytes = static_cast<size_t>(bits_ / 8);
  const unsigned char* p = wav_.data() + dataOffset_ + static_cast<size_t>(position_) * ch * bytes;
  for (size_t i = 0; i < n * ch; ++i) out[i] = wavSample(p + i * bytes, bits_, isFloat_);
  position_ += static_cast<int64_t>(n);
  return n;
}

void SoundStream::seek(int64_t frame) {
  frame = std::clamp<int64_t>(frame, 0, info_.frames);
  if (vorbis_) stb_vorbis_seek(static_cast<stb_vorbis*>(vorbis_), static_cast<unsigned int>(frame));
  position_ = frame;
}

}  // namespace dread
