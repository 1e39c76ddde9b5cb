/*
 * Turns the bytes of a sound file into checked facts about it and into interleaved 16-bit samples.
 * Every route loads the whole file into memory and passes through readSoundInfo, which picks the
 * Ogg or WAV path by the first four bytes and refuses bad input with a reason. SoundStream::open
 * runs that check first, then keeps the bytes and either an Ogg decoder reading them in place or
 * the offset and sample layout of the WAV data. read and seek share one position counted in
 * frames, and decodeSound is a loop over the same stream. The helpers that index raw bytes rely on
 * earlier checks, so their order matters.
 */
#include "host/files/sound_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace dread {

namespace {

// Assembles the value byte by byte, so it works at any alignment and on any host byte order. The
// caller must know that four bytes are there.
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Where the samples lie and how they are stored. It can be trusted only after parseWav returned
// true: a refused file may leave it partly filled.
struct WavLayout {
  int channels = 0, rate = 0, bits = 0;
  bool isFloat = false;
  size_t dataOffset = 0, dataSize = 0;
};

// Walks the chunks from byte 12 until 'data' is found, skipping kinds it does not know. It does
// not look at the RIFF and WAVE marks itself; readSoundInfo does that before calling. On success
// the channels are 1 or 2, the bits a multiple of 8, and the data range lies inside the file.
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
    // The check above puts body at or below n, so the later n - body cannot wrap around.
    const size_t body = at + 8;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > n) {
        error = "truncated: the WAV 'fmt ' chunk is cut short";
        return false;
      }
      uint16_t tag = le16(d + body);
      w.channels = le16(d + body + 2);
      // The cap keeps the cast to int from going negative; a capped rate still fails the range
      // check below.
      w.rate = static_cast<int>(std::min<uint32_t>(le32(d + body + 4), 1u << 30));
      w.bits = le16(d + body + 14);
      // The sub-format's first two bytes sit at offset 24 of the chunk, hence the need for 26
      // bytes. The tag found there then goes through the same test as a plain one.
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
      // The frame size below needs the channels and bits; with both still zero the remainder would
      // divide by zero.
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
      // Drops a partial frame at the end. With 16-bit stereo a frame is 4 bytes, so a size of 10
      // gives 8, which is two frames.
      w.dataSize = size - size % frameBytes;
      return true;
    }
    if (size > n - body) {
      error = "truncated: a WAV chunk runs past the end of the file";
      return false;
    }
    // Chunks start at even distances, so an odd size is followed by one padding byte: a body at 20
    // with size 5 puts the next chunk at 26. If that lies past the end, the check at the top of
    // the loop reports it.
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
    // Byte 26 counts the entries of the segment table that follows the 27-byte header; the sum of
    // those entries is the length of the page's body.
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
    // Overwritten for each page, so only the flag of the final page decides. An earlier page with
    // the flag does not end the walk.
    last = (d[at + 5] & 0x04) != 0;
    at = end;
  }
  if (!last) {
    error = "truncated: the Ogg stream has no end page";
    return false;
  }
  return true;
}

// The identification header (the stream's first packet) says the channels and the rate, refused
// here in a designer's words rather than as a decoder's error code.
bool checkOggIdentification(const std::vector<unsigned char>& p, std::string& error) {
  // A header not recognised here passes without an error, because openOgg runs later and refuses
  // what the decoder cannot read.
  if (p.size() < 16 || p[0] != 1 || std::memcmp(p.data() + 1, "vorbis", 6) != 0) return true;  // the decoder says
  const int channels = p[11];
  const uint32_t rate = le32(p.data() + 12);
  if (channels < 1 || channels > 2) {
    error = "the Ogg file has " + std::to_string(channels) + " channels; clips are mono or stereo";
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "the Ogg sample rate " + std::to_string(rate) + " Hz is out of range";
    return false;
  }
  return true;
}

// The Vorbis comment header (the stream's second packet) declares the lengths of its vendor text
// and comments, which a decoder may allocate before it looks at the packet's end: a length of 2 GB
// in a file of 4 KB would cost 2 GB. Each must fit in what the packet holds.
// Pages already checked whole (checkOggPages); one logical stream, as the decoder reads.
bool checkOggHeaders(const unsigned char* d, size_t n, std::string& error) {
  // Collects the first two packets, which may share a page or span several. A segment of 255 bytes
  // means the packet goes on and a shorter one ends it: 300 bytes are stored as 255 and 45, and
  // exactly 255 as 255 and 0.
  std::vector<unsigned char> ident, packet;
  int packets = 0;
  for (size_t at = 0; at < n && packets < 2;) {
    const size_t segments = d[at + 26];
    const size_t start = at + 27 + segments;
    size_t body = start;
    for (size_t i = 0; i < segments; ++i) {
      const size_t len = d[at + 27 + i];
      std::vector<unsigned char>& into = packets == 0 ? ident : packet;
      into.insert(into.end(), d + body, d + body + len);
      body += len;
      if (len < 255 && ++packets == 2) break;
    }
    // Summed again from the whole table, since the loop above may have stopped partway through the
    // page once the second packet was complete.
    size_t end = start;
    for (size_t i = 0; i < segments; ++i) end += d[at + 27 + i];
    at = end;
  }
  if (!checkOggIdentification(ident, error)) return false;
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return true;
  size_t at = 7;
  // Reads a length at `at` and tests that so many items of `per` bytes can still follow. `at`
  // never passes the packet's end, so the subtractions cannot wrap, and the 64-bit product cannot
  // overflow. Only text (per 1) is stepped over; for a count, `at` stops just behind it.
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
  // Each comment takes at least the 4 bytes of its own length, so a count of 1000 needs 4000 bytes
  // left. This also bounds the loop below before it starts.
  if (ok && (ok = lengthFits(4))) {
    const uint32_t comments = le32(packet.data() + countAt);
    for (uint32_t i = 0; ok && i < comments; ++i) ok = lengthFits(1);
  }
  if (!ok) error = "unreadable: the Ogg Vorbis comment header declares more than it holds";
  return ok;
}

// An Ogg file in memory, read by libvorbisfile through its callbacks (seekable, so the length is known).
struct MemorySource {
  const unsigned char* data = nullptr;
  size_t size = 0, at = 0;
};
// Gives whole items only and fewer near the end, as fread does. The subtraction relies on
// memorySeek keeping `at` within the size.
size_t memoryRead(void* into, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemorySource*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (m->size - m->at) / size);
  std::memcpy(into, m->data + m->at, items * size);
  m->at += items * size;
  return items;
}
int memorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                        : static_cast<ogg_int64_t>(m->size);
  // Compares without adding, so an extreme offset cannot overflow. A refused seek leaves the
  // position as it was.
  if (offset < -base || offset > static_cast<ogg_int64_t>(m->size) - base) return -1;
  m->at = static_cast<size_t>(base + offset);
  return 0;
}
long memoryTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->at); }
// There is no close callback: the bytes belong to the caller and must outlive the decoder.
const ov_callbacks kMemoryCallbacks{memoryRead, memorySeek, nullptr, memoryTell};

// The decoder of one stream and the bytes it reads, at a stable address.
struct OggDecoder {
  // libvorbisfile keeps a pointer to this member, so a decoder must not be copied or moved once
  // opened.
  MemorySource source;
  OggVorbis_File file{};
  bool open = false;
  ~OggDecoder() {
    if (open) ov_clear(&file);
  }
};

// Opens `d` (pages already checked); false with the decoder's reason. A failed open frees all it took.
bool openOgg(OggDecoder& o, const unsigned char* d, size_t n, std::string& error) {
  o.source = {d, n, 0};
  const int code = ov_open_callbacks(&o.source, &o.file, nullptr, 0, kMemoryCallbacks);
  if (code < 0) {
    error = "unreadable: not an Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
    return false;
  }
  o.open = true;
  return true;
}

bool readOgg(const unsigned char* d, size_t n, SoundInfo& out, std::string& error) {
  // The page check must come first: checkOggHeaders indexes segment tables and bodies without
  // bounds checks of its own.
  if (!checkOggPages(d, n, error)) return false;
  if (!checkOggHeaders(d, n, error)) return false;
  // The tell callback answers in a long, which is 32 bits on some platforms, such as Windows.
  if (n > static_cast<size_t>(INT32_MAX)) {
    error = "the Ogg file is too large";
    return false;
  }
  OggDecoder o;
  if (!openOgg(o, d, n, error)) return false;
  // The channels, rate and length below are asked of the first stream alone, so they would not
  // describe a chained file.
  if (ov_streams(&o.file) != 1) {
    error = "unreadable: the Ogg file chains " + std::to_string(ov_streams(&o.file)) + " streams; a clip is one";
    return false;
  }
  const vorbis_info* vi = ov_info(&o.file, 0);
  const ogg_int64_t frames = ov_pcm_total(&o.file, 0);
  if (!vi || frames < 0) {
    error = "unreadable: the Ogg Vorbis stream has no length (decoder error " + std::to_string(frames) + ")";
    return false;
  }
  out.channels = vi->channels;
  out.frames = frames;
  out.format = "Ogg Vorbis";
  const long rate = vi->rate;
  // Checked again on the decoder's values, since checkOggIdentification lets through headers it
  // does not recognise.
  if (out.channels < 1 || out.channels > 2) {
    error = "the Ogg file has " + std::to_string(out.channels) + " channels; clips are mono or stereo";
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "the Ogg sample rate " + std::to_string(rate) + " Hz is out of range";
    return false;
  }
  out.sampleRate = static_cast<int>(rate);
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

// Brings one little-endian sample to 16 bits. Wider integers keep their top two bytes, without
// rounding or dither.
int16_t wavSample(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    // NaN would pass through the clamp and have no integer value, so it becomes silence; so do
    // infinities.
    if (!std::isfinite(f)) f = 0.0f;
    return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    case 8: return static_cast<int16_t>((p[0] - 128) * 256);
    case 16: return static_cast<int16_t>(le16(p));
    case 24: return static_cast<int16_t>(p[1] | p[2] << 8);
    default: return static_cast<int16_t>(p[2] | p[3] << 8);
  }
}

}  // namespace

bool readSoundInfo(const unsigned char* d, size_t n, SoundInfo& out, std::string& error) {
  // Clears what an earlier call left. After a failure some fields may be filled, so use them only
  // when the result is true.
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
    // Divides exactly, because parseWav cut dataSize to whole frames, and never by zero, because
    // it checked channels and bits.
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
  // An Ogg header's length is only what its last page says: memory grows with what decodes, so a
  // damaged file of a few bytes claiming hours costs no more than it holds.
  const size_t ch = static_cast<size_t>(info.channels), piece = size_t{1} << 16;
  samples.clear();
  // Reserves at most 4194304 frames, about 87 seconds at 48000 Hz; longer sounds grow the vector
  // as they decode.
  samples.reserve(std::min<size_t>(static_cast<size_t>(info.frames), size_t{1} << 22) * ch);
  size_t got = 0;
  while (true) {
    samples.resize((got + piece) * ch);
    const size_t n = s->read(samples.data() + got * ch, piece);
    got += n;
    // A short read is not the end; only a read of nothing is.
    if (n == 0) break;
  }
  samples.resize(got * ch);
  // The count really decoded replaces the header's, so info matches the samples even when the
  // stream ends early.
  info.frames = static_cast<int64_t>(got);
  return true;
}

// The cast is needed to run OggDecoder's destructor; for WAV the pointer is null and nothing
// happens. The decoder goes before bytes_, which is destroyed after this body.
SoundStream::~SoundStream() { delete static_cast<OggDecoder*>(vorbis_); }

std::unique_ptr<SoundStream> SoundStream::open(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<SoundStream> s(new SoundStream);
  std::vector<unsigned char> bytes;
  if (!readFile(file, bytes, error)) return nullptr;
  if (!readSoundInfo(bytes.data(), bytes.size(), s->info_, error)) return nullptr;
  if (isOgg(bytes.data(), bytes.size())) {
    s->bytes_ = std::move(bytes);  // the decoder reads them in place
    auto* o = new OggDecoder;
    // Stored before opening, so that the stream's destructor frees the decoder when openOgg fails.
    s->vorbis_ = o;
    if (!openOgg(*o, s->bytes_.data(), s->bytes_.size(), error)) return nullptr;
    return s;
  }
  WavLayout w;
  // Cannot fail here, as readSoundInfo accepted the same bytes; it runs again for the offset, bits
  // and float flag that SoundInfo does not carry.
  parseWav(bytes.data(), bytes.size(), w, error);
  s->dataOffset_ = w.dataOffset;
  s->bits_ = w.bits;
  s->isFloat_ = w.isFloat;
  s->bytes_ = std::move(bytes);
  return s;
}

size_t SoundStream::read(int16_t* out, size_t frames) {
  const size_t ch = static_cast<size_t>(info_.channels);
  if (vorbis_) {
    OggVorbis_File* f = &static_cast<OggDecoder*>(vorbis_)->file;
    const size_t frameBytes = ch * sizeof(int16_t);
    // Never past the header's length, which the checker and the timelines count with.
    frames = std::min(frames, static_cast<size_t>(std::max<int64_t>(0, info_.frames - position_)));
    size_t got = 0;
    int holes = 0;
    while (got < frames) {
      // ov_read takes an int length. The cap of 1 MiB is a multiple of the 2 or 4 bytes of a
      // frame, so a request never splits one.
      const size_t want = std::min<size_t>((frames - got) * frameBytes, 1 << 20);
      int section = 0;
      // Asks for little-endian, 2-byte, signed samples. One call often returns less than wanted,
      // hence the loop.
      const long n = ov_read(f, reinterpret_cast<char*>(out + got * ch), static_cast<int>(want), 0, 2, 1, &section);
      // The count starts afresh with each read. The 64th hole falls through to the next line and
      // ends the call with what it has, so heavy damage cannot keep it looping.
      if (n == OV_HOLE && ++holes < 64) continue;  // a damaged page skipped: read on
      if (n <= 0) break;
      got += static_cast<size_t>(n) / frameBytes;
    }
    position_ += static_cast<int64_t>(got);
    return got;
  }
  const size_t left = static_cast<size_t>(std::max<int64_t>(0, info_.frames - position_));
  const size_t n = std::min(frames, left);
  const size_t bytes = static_cast<size_t>(bits_ / 8);
  // Within the data even at the end, since position_ stays between 0 and the frame count derived
  // from dataSize.
  const unsigned char* p = bytes_.data() + dataOffset_ + static_cast<size_t>(position_) * ch * bytes;
  for (size_t i = 0; i < n * ch; ++i) out[i] = wavSample(p + i * bytes, bits_, isFloat_);
  position_ += static_cast<int64_t>(n);
  return n;
}

void SoundStream::seek(int64_t frame) {
  frame = std::clamp<int64_t>(frame, 0, info_.frames);
  // When the decoder cannot seek, the position goes to the end, so later reads return 0 rather
  // than audio from the wrong place. WAV needs only the new position.
  if (vorbis_ && ov_pcm_seek(&static_cast<OggDecoder*>(vorbis_)->file, frame) != 0) frame = info_.frames;
  position_ = frame;
}

}  // namespace dread
