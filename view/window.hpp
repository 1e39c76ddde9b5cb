#pragma once
// `dread play`: the SDL2 window that shows the running game, feeds it the
// player's keyboard and mouse and carries the inspector.
#include <iosfwd>
#include <string>

#include "view/play.hpp"

namespace dread::view {

struct WindowOptions {
  int width = 1280, height = 720;
  bool touch = false;  // SDL's finger events, and the left button as one finger, drive the on-screen controls
  std::string snapshot;  // a PNG of the window's last picture, written at the end (bug reports, tests)
};

// Opens the window and plays the session in it. The exit code of playSession, or 2 without a display.
int playInWindow(const PlayOptions& play, const WindowOptions& window, std::ostream& out, std::ostream& err);

// The game screen's size: the first canvas's, else the rendering camera's, else 1920 × 1080.
glm::vec2 gameScreenSize(Runtime& rt);

}  // namespace dread::view
