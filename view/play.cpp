/*
 * Runs a live game session on the playtest driver and can write it down as a playtest.
 * `playSession` makes a temporary scenario without steps and hooks into each frame: before it, the
 * front end's input becomes steps, which go both to the driver and to the Recorder; after it, the
 * front end shows the result and decides whether to go on. When the session ends, the Recorder
 * adds the final state as expectations, and the file is written once the driver has returned.
 * Changed scene and asset files are picked up between frames, but only when nothing is recorded.
 */
#include "view/play.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "playtest/scenario.hpp"
#include "playtest/steps.hpp"
#include "host/core/codec.hpp"
#include "host/core/registry.hpp"
#include "host/files/content.hpp"
#include "host/files/output_file.hpp"
#include "host/files/paths.hpp"
#include "host/platform/store.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"
#include "host/scene_reload.hpp"
#include "view/asset_reload.hpp"

namespace fs = std::filesystem;

namespace dread::view {

namespace {

// Shortest text that reads back as the same double.
std::string exact(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A float the playtest reads back as a float: it always has a point.
std::string floatText(float v) {
  char buf[64];
  // Fixed notation, as an exponent could come without a point. 3 becomes "3" and then "3.0"; the
  // longest floats take about 50 characters, so the buffer is large enough.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

// The spelling carries the type: 3 is an integer, 3.0 a float and a quoted "3" a string, so a
// replay starts with the same kinds of value.
std::string prefText(const PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) return floatText(*f);
  return values::quoted(std::get<std::string>(v));
}

std::string quoted(const std::string& s) { return values::quoted(s); }

// Every object under a canvas, by path, with whether it is active; paths that two objects share are left out.
void hudObjects(const GameObject& o, bool underCanvas, std::map<std::string, bool>& out, std::set<std::string>& twice) {
  // The canvas itself counts too, and the flag passes down to everything below it.
  underCanvas = underCanvas || o.get<Canvas>();
  if (underCanvas) {
    const std::string p = o.path();
    // A shared path is only noted here and erased by the caller after the walk. Erasing it at once
    // would let a third object with the same path bring it back.
    if (out.count(p)) twice.insert(p);
    out[p] = o.activeInHierarchy();
  }
  for (auto& c : o.children()) hudObjects(*c, underCanvas, out, twice);
}

// The fields a recording expects at the end, of every object that bears their type: the
// player's hit points and key ring, a door's open state.
constexpr std::pair<const char*, const char*> kRecordedFields[] = {
    {"PlayerController", "hitPoints"}, {"PlayerController", "keys"}, {"PlayerController", "hasKey"},
    {"DoorScript", "open"}};

// Every object of the scene by path, leaving out paths that two objects share.
void byPath(const GameObject& o, std::map<std::string, const GameObject*>& out, std::set<std::string>& twice) {
  const std::string p = o.path();
  // `emplace` keeps the first object and reports the second; the caller drops such paths when the
  // walk is over.
  if (!out.emplace(p, &o).second) twice.insert(p);
  for (auto& c : o.children()) byPath(*c, out, twice);
}

// The playtest's lines for a touch screen and a screen size, when the session has them.
std::string screenSettings(const PlayOptions& o) {
  std::string s;
  if (o.touch) s += "touch: true\n";
  // A screen size counts only when both sides are set. The session's file and the recording both
  // take their lines from here, so a replay sees the same screen as the player did.
  if (o.screenWidth > 0 && o.screenHeight > 0)
    s += "screen: [" + std::to_string(o.screenWidth) + ", " + std::to_string(o.screenHeight) + "]\n";
  return s;
}

// What the player did, frame by frame, and the state at the end, as a playtest.
class Recorder {
 public:
  // `options` is kept by reference and must outlive the recorder; the store's values are those
  // from before the session.
  Recorder(const PlayOptions& o, std::map<std::string, PrefValue, std::less<>> prefs, std::string start)
      : options_(o), prefs_(std::move(prefs)), start_(std::move(start)) {}

  void steps(double at, const std::vector<std::string>& steps) {
    // Each step must be text that opens with a brace, which is cut off to put the time in front:
    // "{a: 1}" at 0.5 becomes "  - {at: 0.5, a: 1}".
    for (auto& s : steps) lines_.push_back("  - {at: " + exact(at) + ", " + s.substr(1));
  }

  // The expectations, checked at the start of the frame that would have come next.
  void finish(Runtime& rt, double nextFrame, bool quit) {
    // Set before the early return below, since `write` needs the end time after a quit as well.
    end_ = nextFrame;
    if (quit) {
      lines_.push_back("  # the game quit here: a playtest stops with it, before any further check");
      return;
    }
    std::ostringstream e;
    e << "  - at: " << exact(nextFrame) << "\n    expect:\n";
    if (rt.scene()) e << "      scene: " << quoted(rt.scene()->name()) << "\n";
    const auto& values = rt.store.values();
    if (!values.empty()) {
      e << "      prefs:\n";
      for (auto& [k, v] : values) e << "        " << quoted(k) << ": " << prefText(v) << "\n";
    }
    std::map<std::string, bool> hud;
    std::set<std::string> twice;
    if (rt.scene())
      for (auto& r : rt.scene()->roots()) hudObjects(*r, false, hud, twice);
    // Objects with a shared path go before anything is written: a check by path could not tell
    // which of them it means.
    for (auto& t : twice) hud.erase(t);
    if (!hud.empty()) {
      e << "      active:\n";
      for (auto& [path, on] : hud) e << "        " << quoted(path) << ": " << (on ? "true" : "false") << "\n";
    }
    std::map<std::string, const GameObject*> objects;
    std::set<std::string> shared;
    if (rt.scene())
      for (auto& r : rt.scene()->roots()) byPath(*r, objects, shared);
    for (auto& t : shared) objects.erase(t);
    // The texts of the HUD: counters, labels, the messages shown.
    std::ostringstream texts, fields;
    for (auto& [path, o] : objects) {
      // Texts are limited to objects under a canvas, while the fields below are looked for on
      // every object with a path of its own.
      if (!hud.count(path)) continue;
      if (const Text* t = o->get<Text>()) texts << "        " << quoted(path) << ": " << quoted(t->text()) << "\n";
    }
    for (auto& [path, o] : objects)
      for (auto& [type, name] : kRecordedFields) {
        // The type may be unregistered, the object may lack it, or the type may lack the field;
        // each case just leaves the line out.
        const TypeInfo* t = Registry::get().find(type);
        Behaviour* b = t ? o->getByType(*t) : nullptr;
        const FieldInfo* f = b ? t->fields.find(name) : nullptr;
        if (f)
          fields << "        " << quoted(path + "/" + type + "." + name) << ": "
                 << fieldJson(*f, t->self(*b)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      }
    // Gathered apart so that a heading appears only when it has entries.
    if (!texts.str().empty()) e << "      text:\n" << texts.str();
    if (!fields.str().empty()) e << "      field:\n" << fields.str();
    lines_.push_back(e.str());
  }

  bool write(std::string& error) const {
    OutputFile file(options_.record, "the recording");
    if (!file.open(error)) return false;
    std::ostream& f = file.stream();
    // The content folder is written relative to the recording's own folder, so the two can move
    // together: from /a/rec/r.yaml, /a/content becomes "../content". Where no relative path
    // exists, the absolute one is used.
    fs::path base = fs::absolute(options_.record).parent_path();
    std::error_code ec;
    fs::path content = fs::relative(fs::absolute(options_.content), base, ec);
    if (ec || content.empty()) content = fs::absolute(options_.content);
    f << "# Recorded with dread play: the input of every frame, then the state at the end.\n";
    f << "start: " << quoted(start_) << "\n";
    f << "content: " << quoted(content.generic_string()) << "\n";
    f << "frameTime: " << exact(options_.frameTime) << "\n";
    f << screenSettings(options_);
    if (!prefs_.empty()) {
      f << "prefs:\n";
      for (auto& [k, v] : prefs_) f << "  " << quoted(k) << ": " << prefText(v) << "\n";
    }
    f << "until: " << exact(end_) << "\n";
    f << "steps:\n";
    if (lines_.empty()) f << "  []\n";
    // Steps come without a line end, while the block of expectations already has one.
    for (auto& l : lines_) f << l << (l.back() == '\n' ? "" : "\n");
    return file.commit(error);
  }

 private:
  const PlayOptions& options_;
  std::map<std::string, PrefValue, std::less<>> prefs_;
  std::string start_;
  std::vector<std::string> lines_;
  double end_ = 0.0;
};

// Lines to `out` and to the tail, as they come.
class TeeBuf : public std::streambuf {
 public:
  TeeBuf(std::ostream& out, TimelineTail* tail) : out_(out), tail_(tail) {}

 protected:
  // The buffer has no storage of its own, so every character arrives here. Text is held back until
  // its newline, which lets `out` and the tail receive whole lines.
  int_type overflow(int_type c) override {
    // A call with end-of-file carries no character; the answer must differ from end-of-file, or
    // the stream would take it as a failure.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c != '\n') {
      line_.push_back(static_cast<char>(c));
      return c;
    }
    out_ << line_ << '\n';
    out_.flush();
    if (tail_) {
      // The line is moved away only after it went to `out`. The `clear` below then gives the
      // moved-from string a known, empty state.
      tail_->lines.push_back(std::move(line_));
      while (tail_->lines.size() > tail_->capacity) tail_->lines.pop_front();
    }
    line_.clear();
    return c;
  }

 private:
  std::ostream& out_;
  TimelineTail* tail_;
  std::string line_;
};

}  // namespace

fs::path defaultContent() {
  std::error_code ec;
  // The working folder comes first, but only if its content holds a build manifest; a folder that
  // merely has the name is passed over for the path built into the program.
  if (pathKind("content/build.yaml") == PathKind::File) {
    const fs::path here = fs::absolute("content", ec);
    if (!ec) return here;
  }
  return fs::path(DREAD_CONTENT_DIR);
}

// Checks the content and the scene before creating anything, then blocks in `runScenario` until a
// callback returns false or the game ends. The callbacks capture this function's locals by
// reference, which works because they are called only during that run.
int playSession(const PlayOptions& options, PlayFrontend& frontend, std::ostream& out, std::ostream& err,
                TimelineTail* tail) {
  Content content;
  Diagnostics diags;
  if (!content.load(options.content, diags)) {
    for (auto& d : diags) err << d.format() << "\n";
    return 2;
  }
  if (content.scenes().empty()) {
    err << options.content.string() << ": error: the build manifest lists no scene\n";
    return 2;
  }
  const std::string start = options.scene.empty() ? content.scenes().front() : options.scene;
  if (!content.indexOf(start)) {
    err << "error: scene '" << start << "' is not in the build manifest of " << options.content.string() << "\n";
    return 2;
  }
  // The store file's folder may not exist yet, so it is made before the store is first opened.
  if (!options.prefsPath.empty() && fs::path(options.prefsPath).has_parent_path()) {
    std::error_code ec;
    fs::create_directories(fs::path(options.prefsPath).parent_path(), ec);
  }
  // What the store holds before the session, so that the recording starts from it.
  std::map<std::string, PrefValue, std::less<>> before;
  if (!options.record.empty()) {
    // Read now, as the session will change the values. This store closes at the end of the block,
    // before the driver is given the same path.
    Store s(options.prefsPath.empty() ? std::string(":memory:") : options.prefsPath);
    before = s.values();
  }
  Recorder recorder(options, before, start);

  // The session is a playtest without steps of its own; the front end adds the player's.
  char name[] = "/tmp/dread-play-XXXXXX";
  // mkstemp creates the file and writes its unique name over the X characters, hence the writable
  // array.
  const int fd = mkstemp(name);
  if (fd < 0) {
    err << "error: cannot make the session's playtest file\n";
    return 2;
  }
  // Only the name is needed, as the file is opened again as a stream. That stream's own block
  // closes it, so the text is complete on disk before the driver reads it.
  close(fd);
  const fs::path session = name;
  {
    std::ofstream f(session);
    f << "start: " << quoted(start) << "\ncontent: " << quoted(fs::absolute(options.content).generic_string())
      << "\nframeTime: " << exact(options.frameTime) << "\n" << screenSettings(options) << "steps: []\n";
  }

  PlayerInput input;
  ScenarioOptions opt;
  opt.prefsPath = options.prefsPath;
  opt.until = 1e18;  // the front end or the game ends it
  double lastFrame = 0.0;
  SceneReload reload;
  // How many scene errors the front end was last told of.
  size_t shownErrors = 0;
  double assetsDue = 0.0;
  const auto started = std::chrono::steady_clock::now();
  opt.beforeFrame = [&](Runtime& rt, std::vector<std::string>& steps) {
    if (options.reload && options.record.empty()) {
      // Real time since the start, not game time: files change by the clock, however fast the
      // frames run.
      const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      // Must come before the poll, which would otherwise take the front end's own save for a
      // change and read the scene again.
      if (frontend.wroteSceneFile()) reload.acknowledge();
      const SceneReload::Result r = reload.poll(rt, now);
      // read() holds the last check's files until the next check: print them once.
      if (r != SceneReload::Result::Unchanged)
        for (const fs::path& f : reload.read()) out << "reloaded " << f.string() << std::endl;
      if (r == SceneReload::Result::Failed)
        for (const std::string& e : reload.errors()) err << e << "\n";
      // A changed number of errors is passed on too, even when the poll reports nothing new, so
      // the front end's list keeps up.
      if (r != SceneReload::Result::Unchanged || reload.errors().size() != shownErrors) {
        shownErrors = reload.errors().size();
        frontend.sceneReloaded(reload.errors());
      }
      // Due at once on the first frame, then a second after each check.
      if (now >= assetsDue) {
        assetsDue = now + 1.0;
        if (const AssetReload* a = frontend.reloadAssets(rt)) {
          for (const fs::path& f : a->read()) out << "reloaded " << f.string() << std::endl;
          if (a->failed())
            for (const std::string& e : a->errors()) err << e << "\n";
        }
      }
    }
    // The driver has not advanced the time yet, so the coming frame is one frame time ahead: after
    // 0.5 with frames of 0.25 it is 0.75. The recorded steps carry this time.
    lastFrame = rt.time.unscaledTime + rt.settings.frameTime;
    frontend.input(rt, input);
    // Input first, then its steps, then the copy for the recorder, so that the recording holds
    // just what the driver is given.
    input.frameSteps(rt, steps);
    recorder.steps(lastFrame, steps);
  };
  opt.afterFrame = [&](Runtime& rt) {
    const bool quit = rt.quitRequested();
    // The tolerance makes up for rounding in the summed frame times; without it, a session could
    // run one frame past `until`.
    const bool over = options.until > 0 && rt.time.unscaledTime + 1e-9 >= options.until;
    // The order matters: a frame that quits or reaches the limit is not shown, since `show` would
    // wait for a next frame that never comes.
    if (!quit && !over && frontend.show(rt)) return true;
    // The state is taken here, while the runtime still exists, and dated to the frame that would
    // have followed.
    recorder.finish(rt, lastFrame + rt.settings.frameTime, quit);
    return false;
  };
  TeeBuf buf(out, tail);
  std::ostream tee(&buf);
  ScenarioResult r = runScenario(session, opt, tee, err);
  std::error_code removed;
  // Removed whether or not the run was valid; a failure to remove it does not change the exit
  // code.
  fs::remove(session, removed);
  if (r.invalid) return 2;
  if (!options.record.empty()) {
    std::string error;
    // Written only after a valid run, and success is announced only once the whole file is in
    // place.
    if (!recorder.write(error)) {
      err << error << "\n";
      return 2;
    }
    out << "recorded " << options.record.string() << "\n";
  }
  return 0;
}

}  // namespace dread::view
