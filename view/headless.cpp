/*
 * Gives OpenGL code a place to draw without a window and turns the result into PNG files. `create`
 * builds a chain in which each link needs the one before: the process's display, a configuration,
 * a context, a tiny pbuffer to make it current, then a framebuffer object of the asked size.
 * `read` copies that framebuffer into a Picture, which `writePng` encodes without needing OpenGL
 * any more. The OpenGL calls here act on the context current on the calling thread, so `bind` and
 * `read` need this one to be current.
 */
#include "view/headless.hpp"

#include <cstdio>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <png.h>

#include "host/files/output_file.hpp"
#include "view/gl.hpp"

namespace dread::view {

// With libpng at a low zlib level and one fixed row filter: several times faster than a search
// for the smallest file, a little larger, and still the same bytes for the same picture. The
// encoded bytes go to the file whole or not at all.
bool Picture::writePng(const std::string& file, std::string& error) const {
  if (width <= 0 || height <= 0) {
    error = file + ": error: there is no picture to write";
    return false;
  }
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;  // read after a longjmp from libpng's error path
  // An error inside libpng jumps back here with a non-zero value: the body is skipped, `ok` stays
  // false and the clean-up below still runs. `bytes`, `png` and `info` are set before this point,
  // so they are still valid after the jump.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
          static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
        },
        nullptr);
    png_set_compression_level(png, 2);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Rows are kept bottom first; a PNG starts at the top.
    const size_t stride = static_cast<size_t>(width) * 4;
    // Walks the rows backwards to flip the picture. At 2 × 3 pixels the stride is 8, and the rows
    // go out from offsets 16, 8 and 0.
    for (int y = height - 1; y >= 0; --y) png_write_row(png, rgba.data() + stride * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    ok = true;
  }
  // Reached on success and on failure alike; libpng accepts null pointers here, so a failed
  // creation needs no branch of its own.
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    error = file + ": error: cannot encode the picture";
    return false;
  }
  return writeOutputFile(file, bytes, "the picture", error);
}

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, std::string& error) {
  // Bounds both sides before any EGL work; the largest picture, 16384 × 16384 at 4 bytes a pixel,
  // takes 1 GiB when read back.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    error = "picture size out of range";
    return nullptr;
  }
  // An extension's entry point, so it is looked up at run time and may be absent.
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) {
    error = "EGL lacks eglGetPlatformDisplayEXT";
    return nullptr;
  }
  // One display for the process, initialised once and never terminated: terminating unloads
  // the driver, and each new initialisation would load it again.
  static EGLDisplay dpy = [&] {
    EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // A failure is kept as well: the static holds EGL_NO_DISPLAY from then on, and later calls
    // fail at the check below without another try.
    return d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor) ? d : EGL_NO_DISPLAY;
  }();
  if (dpy == EGL_NO_DISPLAY) {
    error = "no EGL surfaceless display (Mesa's EGL is needed)";
    return nullptr;
  }
  std::unique_ptr<HeadlessContext> c(new HeadlessContext);
  // Set before the first step that can fail: the destructor does nothing without a display, and it
  // is what releases a half-built context on the early returns below.
  c->display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "EGL cannot bind OpenGL";
    return nullptr;
  }
  const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                                EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint n = 0;
  if (!eglChooseConfig(dpy, configAttrs, &config, 1, &n) || n < 1) {
    error = "no EGL configuration for an OpenGL pbuffer";
    return nullptr;
  }
  const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                             EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  c->context_ = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttrs);
  if (c->context_ == EGL_NO_CONTEXT) {
    error = "no OpenGL 3.3 core context";
    return nullptr;
  }
  // One pixel is enough: the surface only serves to make the context current, while drawing goes
  // to the framebuffer object, which has the real size.
  const EGLint pbAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  c->surface_ = eglCreatePbufferSurface(dpy, config, pbAttrs);
  if (!eglMakeCurrent(dpy, c->surface_, c->surface_, c->context_)) {
    error = "cannot make the OpenGL context current";
    return nullptr;
  }
  c->width_ = width;
  c->height_ = height;
  // From here on the context is current, which these calls need. The framebuffer stays bound on
  // return, so a caller can draw at once.
  glGenFramebuffers(1, &c->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, c->fbo_);
  glGenRenderbuffers(1, &c->colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, c->colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->colour_);
  glGenRenderbuffers(1, &c->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, c->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c->depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "offscreen framebuffer incomplete";
    return nullptr;
  }
  return c;
}

HeadlessContext::~HeadlessContext() {
  if (!display_) return;
  // Framebuffer and renderbuffer names mean something only within their own context. With another
  // one current, these deletes would hit that context's objects; this context shares with none, so
  // its objects go when it is destroyed.
  if (context_ && eglGetCurrentContext() == context_) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }
  // EGL puts off destroying a context or surface that is still current, so they are released
  // first. The display itself stays initialised for the next context.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_) eglDestroySurface(display_, surface_);
  if (context_) eglDestroyContext(display_, context_);
}

void HeadlessContext::bind() { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

Picture HeadlessContext::read() {
  Picture p;
  p.width = width_;
  p.height = height_;
  p.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  // Only the read binding changes; the framebuffer bound for drawing stays as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // Rows must lie without gaps, as `at` and `writePng` compute offsets from the width alone. At
  // width 3 a row has 12 bytes, which an alignment of 8 would pad to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  return p;
}

// Without a current context glGetString returns null, which shows as "?".
std::string HeadlessContext::renderer() const {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(r ? r : "?") + ", OpenGL " + (v ? v : "?");
}

}  // namespace dread::view
