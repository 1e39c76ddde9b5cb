/*
 * Runs a play session in an SDL2 window with an OpenGL 3.3 context. playInWindow sets up SDL, the
 * context and ImGui, then hands a Window to playSession as its frontend. input turns SDL events
 * into player input. show draws, holds the game to real time and returns true when the next game
 * frame is due, or false once the window is closed. Both go through poll, so keys, pause state and
 * the quit flag stay current even while show waits. The frontend lives in an inner scope so that
 * it is gone before ImGui and the context are torn down.
 */
#include "view/window.hpp"

#include <algorithm>
#include <array>
#include <iostream>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "host/core/scene.hpp"
#include "host/platform/camera.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"
#include "view/asset_reload.hpp"
#include "view/gl.hpp"
#include "view/headless.hpp"
#include "view/scene_panel.hpp"
#include "view/renderer.hpp"
#include "view/shot.hpp"
#include "view/sound.hpp"

namespace dread::view {

namespace {
// Depth first, an object before its children. An inactive object hides its whole subtree, while a
// disabled canvas is merely passed over and its children are still searched. Null when nothing
// qualifies.
const Canvas* firstCanvas(const GameObject& o) {
  if (!o.activeInHierarchy()) return nullptr;
  if (const Canvas* c = o.get<Canvas>(); c && c->enabled()) return c;
  for (auto& ch : o.children())
    if (const Canvas* c = firstCanvas(*ch)) return c;
  return nullptr;
}

// Leaves out unset when it returns false, so the result must be tested before the key is read.
// These are keycodes, not scancodes, so the letters follow the keyboard layout.
bool mapKey(SDL_Keycode k, PlayKey& out) {
  switch (k) {
    case SDLK_w: out = PlayKey::W; return true;
    case SDLK_a: out = PlayKey::A; return true;
    case SDLK_s: out = PlayKey::S; return true;
    case SDLK_d: out = PlayKey::D; return true;
    case SDLK_UP: out = PlayKey::Up; return true;
    case SDLK_DOWN: out = PlayKey::Down; return true;
    case SDLK_LEFT: out = PlayKey::Left; return true;
    case SDLK_RIGHT: out = PlayKey::Right; return true;
    case SDLK_e: out = PlayKey::E; return true;
    case SDLK_ESCAPE: out = PlayKey::Escape; return true;
    case SDLK_TAB: out = PlayKey::Tab; return true;
    case SDLK_m: out = PlayKey::M; return true;
    case SDLK_l: out = PlayKey::L; return true;
    case SDLK_f: out = PlayKey::F; return true;
    default: return false;
  }
}

class Window final : public PlayFrontend {
 public:
  Window(SDL_Window* w, std::vector<std::filesystem::path> fonts, TimelineTail& tail)
      : window_(w), renderer_(std::move(fonts)), tail_(tail) {
    // Starts the clock here, so the first interval show measures runs from construction and not
    // from the counter's own zero.
    last_ = SDL_GetPerformanceCounter();
  }

  bool init(std::string& error) { return renderer_.init(error); }
  // The mix on the default output device; without one, one line and silence.
  void openSound(std::ostream& err) {
    std::string error;
    sound_ = Mixer::openDevice(error);
    if (!sound_) err << "sound: " << error << "\n";
  }
  // Has to be on before the session draws: a picture is copied while it is drawn and cannot be
  // fetched later.
  void keepPictures() { keepPicture_ = true; }
  void sceneReloaded(const std::vector<std::string>& errors) override { reloadErrors_ = errors; }
  bool wroteSceneFile() override { return inspector_.takeSaved(); }
  const AssetReload* reloadAssets(const Runtime& rt) override {
    assets_.check(rt, sound_.get(), &renderer_);
    return &assets_;
  }
  const Picture& lastPicture() const { return lastPicture_; }

  void input(Runtime& rt, PlayerInput& in) override {
    // The pointer is kept, because show polls again while it waits and writes through it. The
    // PlayerInput must therefore outlive those calls.
    input_ = &in;
    in.touchMode = touch_;
    poll(rt);
  }
  // On a touch screen the inspector starts hidden (F1 shows it): it would cover the stick.
  void touchScreen(bool on) {
    touch_ = on;
    if (on) state_.visible = false;
  }

  // accumulator_ holds the game time owed. With frameTime 0.02 and 0.05 owed, the loop returns
  // true and leaves 0.03; the next call returns at once without drawing and leaves 0.01; the call
  // after that enters the loop, draws and waits for more time.
  bool show(Runtime& rt) override {
    if (sound_) sound_->update(rt);
    const double frameTime = rt.settings.frameTime;
    if (state_.stepOnce) {
      state_.stepOnce = false;
    } else if (!state_.paused && accumulator_ >= frameTime) {
      // Behind real time: run the next frame before drawing again.
      accumulator_ -= frameTime;
      // The poll in input may already have seen the window close, so this shortcut has to report
      // it too.
      return !quit_;
    }
    // Nothing here sleeps; the wait is the buffer swap in draw, with the swap interval
    // playInWindow asks for.
    for (;;) {
      poll(rt);
      if (quit_) return false;
      const uint64_t now = SDL_GetPerformanceCounter();
      const double real = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
      // Moved on even while paused, so time spent paused is not owed when play resumes.
      last_ = now;
      // At most a quarter second at once, so a stall does not run a burst of frames.
      if (!state_.paused) accumulator_ = std::min(accumulator_ + real * state_.speed, 0.25);
      draw(rt);
      if (sound_) sound_->update(rt);  // streams keep flowing while the inspector holds the game
      // draw may have just set this through the inspector. One frame runs even when paused, and
      // the time owed is left as it was.
      if (state_.stepOnce) {
        state_.stepOnce = false;
        return true;
      }
      if (!state_.paused && accumulator_ >= frameTime) {
        accumulator_ -= frameTime;
        return true;
      }
    }
  }

 private:
  // For a square 1000 x 1000 game in a 1280 x 720 window, full width would need a height of 1280,
  // so the height becomes 720, the width 720 and the left edge (1280 - 720) / 2 = 280. The size is
  // kept at 1 or more because toGame divides by it.
  Viewport viewport(Runtime& rt, int w, int h) const {
    // The game's screen, letterboxed into the window.
    const glm::vec2 g = gameScreenSize(rt);
    const float aspect = g.x / std::max(g.y, 1.0f);
    int vw = w, vh = static_cast<int>(static_cast<float>(w) / aspect);
    if (vh > h) vh = h, vw = static_cast<int>(static_cast<float>(h) * aspect);
    return {(w - vw) / 2, (h - vh) / 2, std::max(vw, 1), std::max(vh, 1)};
  }

  // With that square game and no pixel scaling, window point (640, 180) becomes pixel (640, 540)
  // from the lower left, then (640 - 280) / 720 * 1000 = 500 across and 540 / 720 * 1000 = 750 up.
  // Points on the black bars are not clamped and land outside the game's screen.
  glm::vec2 toGame(Runtime& rt, int x, int y) const {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    SDL_GetWindowSize(window_, &ww, &wh);
    // Window points to drawable pixels (high-density displays), then into the game's screen from the lower left.
    const float px = static_cast<float>(x) * static_cast<float>(w) / static_cast<float>(std::max(ww, 1));
    const float py = static_cast<float>(h) - static_cast<float>(y) * static_cast<float>(h) / static_cast<float>(std::max(wh, 1));
    const Viewport v = viewport(rt, w, h);
    const glm::vec2 g = gameScreenSize(rt);
    return {(px - static_cast<float>(v.x)) / static_cast<float>(v.width) * g.x,
            (py - static_cast<float>(v.y)) / static_cast<float>(v.height) * g.y};
  }

  void poll(Runtime& rt) {
    // Worked out before the events are read, so an F1 press handled below changes the mouse lock
    // at the next poll.
    const bool wantLock = rt.input().cursorLocked() && !state_.visible && !touch_;
    if (wantLock != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(wantLock ? SDL_TRUE : SDL_FALSE);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      const ImGuiIO& io = ImGui::GetIO();
      switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          // The window's own shortcuts work even when ImGui has the keyboard. Repeats are skipped,
          // or holding the key would flip the panel back and forth.
          if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) state_.visible = !state_.visible;
          if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F2) state_.volumes = !state_.volumes;
          if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_s && (e.key.keysym.mod & KMOD_CTRL))
            state_.save = true;
          PlayKey k;
          // ImGui can hold back a press but not a release; otherwise a key pressed before ImGui
          // took the keyboard would stay down in the game.
          if (input_ && !e.key.repeat && mapKey(e.key.keysym.sym, k) && !(io.WantCaptureKeyboard && e.type == SDL_KEYDOWN))
            input_->key(k, e.type == SDL_KEYDOWN);
          break;
        }
        case SDL_MOUSEMOTION:
          // Mouse events SDL makes out of touches are dropped, since the finger events already
          // carry them.
          if (!input_ || e.motion.which == SDL_TOUCH_MOUSEID) break;
          input_->mouseMotion({static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
          input_->pointer(toGame(rt, e.motion.x, e.motion.y));
          if (touch_ && mouseFinger_) input_->touch(kMouseFinger, PlayerInput::Finger::Move, toGame(rt, e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          const bool down = e.type == SDL_MOUSEBUTTONDOWN;
          // As with keys, just the press can be held back by ImGui, so a button does not stick.
          if (!input_ || e.button.which == SDL_TOUCH_MOUSEID || (down && io.WantCaptureMouse)) break;
          input_->pointer(toGame(rt, e.button.x, e.button.y));
          if (touch_ && e.button.button == SDL_BUTTON_LEFT) {
            // On a touch screen the left button is one finger: a drag is that finger's way.
            if (down == mouseFinger_) break;
            // Reached when the state really changes. A release whose press went to ImGui finds the
            // flag already false and stops above, so the game gets no Up without a Down.
            mouseFinger_ = down;
            input_->touch(kMouseFinger, down ? PlayerInput::Finger::Down : PlayerInput::Finger::Up,
                          toGame(rt, e.button.x, e.button.y));
            break;
          }
          if (e.button.button == SDL_BUTTON_LEFT) input_->button(0, down);
          if (e.button.button == SDL_BUTTON_RIGHT) input_->button(1, down);
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          if (!input_ || !touch_) break;
          // A finger gets an index when it goes down; moves and releases of a finger without one
          // are ignored.
          const int f = fingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
          if (f < 0) break;
          int ww = 0, wh = 0;
          SDL_GetWindowSize(window_, &ww, &wh);
          // SDL gives finger positions as 0 to 1 across the window, while toGame takes window
          // points: 0.5 in a window 1280 wide is 640.
          const glm::vec2 at = toGame(rt, static_cast<int>(e.tfinger.x * static_cast<float>(ww)),
                                      static_cast<int>(e.tfinger.y * static_cast<float>(wh)));
          const auto phase = e.type == SDL_FINGERDOWN  ? PlayerInput::Finger::Down
                             : e.type == SDL_FINGERUP ? PlayerInput::Finger::Up
                                                      : PlayerInput::Finger::Move;
          input_->touch(f, phase, at);
          // Freed after the Up has been passed on, so the next finger can take this index.
          if (e.type == SDL_FINGERUP) fingerIds_[static_cast<size_t>(f)] = 0;
          break;
        }
        case SDL_MOUSEWHEEL:
          if (input_ && !io.WantCaptureMouse) input_->wheel(static_cast<float>(e.wheel.y));
          break;
        default: break;
      }
    }
  }

  // Scene first, inspector over it, reload errors on top. The inspector may change state_ here,
  // which is why show tests for a step or a pause after drawing.
  void draw(Runtime& rt) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // The black that stays visible around the viewport forms the letterbox bars, and fills the
    // window when there is no scene.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    WalkOptions walk;
    walk.volumes = state_.volumes;
    if (rt.scene()) renderer_.render(*rt.scene(), viewport(rt, w, h), walk);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    inspector_.draw(rt, state_, &tail_);
    drawReloadErrors();
    ImGui::Render();
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Read before the swap, as the back buffer's contents are undefined afterwards. The copy
    // includes the inspector, and OpenGL delivers the bottom row first.
    if (keepPicture_) {
      lastPicture_.width = w;
      lastPicture_.height = h;
      lastPicture_.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, lastPicture_.rgba.data());
    }
    SDL_GL_SwapWindow(window_);
  }

  // A scene file, picture, sound or shader that no longer reads: its errors over the bottom of the
  // window, the old one in use.
  void drawReloadErrors() {
    const std::vector<std::string>& assets = assets_.errors();
    const size_t all = reloadErrors_.size() + assets.size();
    if (all == 0) return;
    ImDrawList* d = ImGui::GetForegroundDrawList();
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float h = ImGui::GetIO().DisplaySize.y, width = ImGui::GetIO().DisplaySize.x;
    // At most four errors are listed, below one heading line. With two errors, a line height of 20
    // and a window 720 high, the heading starts at 720 - 60 - 8 = 652 and the errors at 672 and
    // 692.
    const size_t n = std::min<size_t>(all, 4);
    float y = h - line * static_cast<float>(n + 1) - 8.0f;
    d->AddRectFilled(ImVec2(0, y - 4), ImVec2(width, h), IM_COL32(20, 0, 0, 245));
    d->AddText(ImVec2(8, y), IM_COL32(255, 200, 80, 255), "not read again, the old version stays in use:");
    for (size_t i = 0; i < n; ++i) {
      y += line;
      // Scene errors come first, then asset errors: with two scene errors, i = 2 shows assets[0].
      const std::string& e = i < reloadErrors_.size() ? reloadErrors_[i] : assets[i - reloadErrors_.size()];
      d->AddText(ImVec2(8, y), IM_COL32(255, 90, 70, 255), e.c_str());
    }
  }

  // SDL's finger ids are large numbers; the playtest's are 1 to 9 (0 is the mouse's finger).
  int fingerIndex(SDL_FingerID id, bool down) {
    // Ids are stored plus one because 0 marks a free place; id 0 is kept as 1. The search starts
    // at 1, leaving index 0 to the mouse.
    for (size_t i = 1; i < fingerIds_.size(); ++i)
      if (fingerIds_[i] == id + 1) return static_cast<int>(i);
    if (!down) return -1;
    for (size_t i = 1; i < fingerIds_.size(); ++i)
      if (fingerIds_[i] == 0) {
        fingerIds_[i] = id + 1;
        return static_cast<int>(i);
      }
    return -1;  // more fingers than a playtest names
  }
  static constexpr int kMouseFinger = 0;
  bool touch_ = false;
  bool mouseFinger_ = false;  // the left button is down as a finger
  std::array<SDL_FingerID, 10> fingerIds_{};  // id + 1 of the finger at each index, 0 for none

  // Not owned; playInWindow destroys it after this object is gone.
  SDL_Window* window_;
  SceneRenderer renderer_;
  Inspector inspector_;
  InspectorState state_;
  TimelineTail& tail_;
  // Null until the first input call; events polled before that do not reach the game.
  PlayerInput* input_ = nullptr;
  uint64_t last_ = 0;
  // Seconds of game time owed: real time multiplied by the inspector's speed, less the frames
  // already run.
  double accumulator_ = 0.0;
  bool quit_ = false;
  bool keepPicture_ = false;
  // Null when no output device opened, so it is tested before each update.
  std::unique_ptr<Mixer> sound_;
  Picture lastPicture_;
  std::vector<std::string> reloadErrors_;
  AssetReload assets_;
};
}  // namespace

// Both sizes read from the game are raised to at least 1 x 1, which keeps the aspect ratio and the
// coordinate conversion free of zero sizes.
glm::vec2 gameScreenSize(Runtime& rt) {
  if (Scene* s = rt.scene())
    for (auto& r : s->roots())
      if (const Canvas* c = firstCanvas(*r)) return glm::max(c->pixelSize(), glm::vec2(1.0f));
  if (const Camera* c = Camera::rendering()) return glm::max(c->screenSize, glm::vec2(1.0f));
  return {1920.0f, 1080.0f};
}

int playInWindow(const PlayOptions& play, const WindowOptions& wo, std::ostream& out, std::ostream& err) {
  // On a touch screen the fingers are read as fingers, not also as a mouse.
  if (wo.touch) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    err << "error: no display for a window (" << SDL_GetError() << "); dread shot draws pictures without one\n";
    return 2;
  }
  // These attributes apply to windows created afterwards, so they must come before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w = SDL_CreateWindow("dread", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, wo.width, wo.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // A failed window also gives a null context, so one branch handles both. It prints SDL's error
  // before the cleanup calls can replace it.
  SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!ctx) {
    err << "error: cannot open an OpenGL 3.3 window (" << SDL_GetError() << ")\n";
    if (w) SDL_DestroyWindow(w);
    SDL_Quit();
    return 2;
  }
  SDL_GL_MakeCurrent(w, ctx);
  SDL_GL_SetSwapInterval(1);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no layout file dropped in the working folder
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(w, ctx);
  ImGui_ImplOpenGL3_Init("#version 330");
  int code = 0;
  {
    // Declared before the frontend, which holds a reference to it, and so destroyed after it.
    TimelineTail tail;
    Window frontend(w, fontFolders(play.content), tail);
    std::string error;
    if (!frontend.init(error)) {
      err << "error: " << error << "\n";
      code = 2;
    } else {
      if (!wo.snapshot.empty()) frontend.keepPictures();
      frontend.touchScreen(wo.touch);
      frontend.openSound(err);
      code = playSession(play, frontend, out, err, &tail);
      // Tried whatever the session returned; a picture that cannot be written replaces the
      // session's exit code with 2.
      if (std::string why; !wo.snapshot.empty() && !frontend.lastPicture().writePng(wo.snapshot, why)) {
        err << why << "\n";
        code = 2;
      }
    }
  }
  // Teardown runs in reverse of setup: the OpenGL backend frees its objects while the context
  // still exists, and the context goes before its window.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return code;
}

}  // namespace dread::view
