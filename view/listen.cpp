/*
 * Plays a scenario through the playtest driver and collects the mix as samples, which can then be
 * saved as a WAV file. The driver calls back after each frame; the callback first renders the
 * audio up to that frame's time, then hands the frame's state to the mixer. Game time alone
 * decides how many samples are rendered, not the clock on the wall.
 */
#include "view/listen.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "playtest/scenario.hpp"
#include "host/files/output_file.hpp"
#include "host/runtime.hpp"
#include "view/sound.hpp"

namespace dread::view {

namespace {
// Low byte first on every host, as WAV asks: 0x1234 is written as 34 12.
void put16(std::ostream& o, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  o.write(b, 2);
}
void put32(std::ostream& o, uint32_t v) {
  put16(o, static_cast<uint16_t>(v & 0xffff));
  put16(o, static_cast<uint16_t>(v >> 16));
}
}  // namespace

bool Sound::writeWav(const std::filesystem::path& file, std::string& error) const {
  OutputFile out(file, "the sound");
  if (!out.open(error)) return false;
  std::ostream& o = out.stream();
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  o.write("RIFF", 4);
  // The size of what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header, then the samples.
  put32(o, 36 + data);
  o.write("WAVEfmt ", 8);
  put32(o, 16);
  put16(o, 1);  // PCM
  put16(o, 2);
  put32(o, static_cast<uint32_t>(sampleRate));
  // Bytes per second: two channels of two bytes make 4 per frame, so 48000 Hz gives 192000.
  put32(o, static_cast<uint32_t>(sampleRate) * 4);
  put16(o, 4);
  put16(o, 16);
  o.write("data", 4);
  put32(o, data);
  std::vector<char> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Clamping comes first, since a mix may go beyond ±1 and would wrap in 16 bits. 1.0 gives
    // 32767, -1.0 gives -32767 and 0.5 gives 16384.
    const long v = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    bytes[2 * i] = static_cast<char>(u & 0xff);
    bytes[2 * i + 1] = static_cast<char>(u >> 8);
  }
  o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.commit(error);
}

bool listenScenario(const ListenRequest& request, Sound& out, std::string& error) {
  auto mixer = Mixer::openLoopback(request.sampleRate, error);
  if (!mixer) return false;
  out = {};
  out.sampleRate = request.sampleRate;
  bool started = false, ended = false;
  double lastT = 0.0, frameTime = 0.0;
  const double rate = request.sampleRate;
  // Renders the mix of the frames so far up to unscaled time `t`.
  auto renderTo = [&](double t) {
    // Counted from the start rather than added up frame by frame, so rounding errors never build
    // up: at 16000 Hz and 60 frames a second the totals are 267, 533, 800. The lower bound keeps a
    // negative span from wrapping to a huge size.
    const size_t want = static_cast<size_t>(std::max(0.0, std::round((t - out.startsAt) * rate)));
    if (want <= out.frames()) return;
    const size_t have = out.frames();
    out.samples.resize(want * 2);
    mixer->render(out.samples.data() + have * 2, want - have);
  };
  ScenarioOptions opt;
  opt.quiet = true;
  if (request.to) opt.until = *request.to;
  opt.afterFrame = [&](Runtime& rt) {
    const double t = rt.time.unscaledTime;
    // The small tolerance accepts a frame whose summed time falls just short of `from`. Earlier
    // frames run without reaching the mixer.
    if (t + 1e-9 < request.from) return true;
    if (!started) {
      started = true;
      out.startsAt = t;
    }
    // Stops at exactly `to`, even between two frames, and leaves this frame's own state out of the
    // mix.
    if (request.to && t >= *request.to - 1e-9) {
      renderTo(*request.to);
      ended = true;
      return false;
    }
    // Render before update: the samples up to `t` belong to the state of the frame before. The
    // other way round, new sounds would be heard one frame early.
    renderTo(t);
    mixer->update(rt);
    frameTime = t - lastT;
    lastT = t;
    return true;
  };
  std::ostringstream timeline, errors;
  ScenarioResult r = runScenario(request.scenario, opt, timeline, errors);
  if (r.invalid) {
    error = errors.str();
    while (!error.empty() && error.back() == '\n') error.pop_back();
    if (error.empty()) error = request.scenario.string() + ": error: invalid scenario";
    return false;
  }
  if (!started) {
    std::ostringstream m;
    m << request.scenario.string() << ": error: the run ended before --from " << request.from << " s";
    error = m.str();
    return false;
  }
  // A frame's audio is rendered when the next one arrives, so a run that ends by itself still owes
  // that of its last frame.
  if (!ended) renderTo(lastT + std::max(frameTime, 0.0));  // the sound of the last frame
  return true;
}

}  // namespace dread::view
