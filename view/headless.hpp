#pragma once
// Pictures without a display: an OpenGL context on EGL's surfaceless platform
// (Mesa) and an offscreen framebuffer of a set size that is read back as RGBA.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dread::view {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // bottom row first
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
  // Whole or not at all (see host/files/output_file.hpp); false with "FILE: error: ..." in `error`.
  bool writePng(const std::string& file, std::string& error) const;
};

class HeadlessContext {
 public:
  // Makes a context current on this thread with a width × height framebuffer bound. Null with a reason.
  static std::unique_ptr<HeadlessContext> create(int width, int height, std::string& error);
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  void bind();  // the offscreen framebuffer, for drawing
  Picture read();
  std::string renderer() const;  // the driver's name, for reports

 private:
  HeadlessContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace dread::view
