#pragma once
// Text for the view: TrueType fonts from the content's fonts folder, glyph
// atlases baked per pixel size with stb_truetype, and the layout of a label
// (wrapping, alignment, best fit) in target pixels.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/platform/texture.hpp"

namespace dread {
class Text;
}

namespace dread::view {

struct FontFace;

// Coverage of every glyph of Latin-1 (32..255) at one pixel size, one byte per pixel, row 0 at the top.
struct GlyphAtlas {
  int pixelSize = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
  struct Glyph {
    float x0, y0, x1, y1;          // atlas pixels
    float xoff, yoff, xoff2, yoff2;  // quad from the pen, y down
    float advance;
  };
  std::vector<Glyph> glyphs;  // codepoint - 32
};

struct PlacedGlyph {
  Rect quad;           // target pixels
  glm::vec2 uv0, uv1;  // atlas fractions, uv0 at the quad's lower-left
};

struct TextLayout {
  const GlyphAtlas* atlas = nullptr;
  std::vector<PlacedGlyph> glyphs;
  int fontSize = 0;  // the size chosen (canvas units), after best fit
};

class Fonts {
 public:
  // Folders searched in order for a font file by its asset name.
  explicit Fonts(std::vector<std::filesystem::path> folders);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Lays `text` out in `rect` (target pixels) at `unitScale` target pixels per canvas unit.
  void layout(const Text& text, const Rect& rect, float unitScale, TextLayout& out);
  // Lays out a plain string (the inspector's and tests' use): upper left, no wrapping limit beyond the rect.
  void layout(const std::string& utf8, const std::string& font, bool bold, int pixelSize, const Rect& rect,
              const std::string& alignment, TextLayout& out);
  bool available() const;  // some font could be read

 private:
  FontFace* face(const std::string& name, bool bold);
  const GlyphAtlas& atlas(FontFace& f, int pixelSize);
  void place(FontFace& f, const std::vector<uint32_t>& text, int pixelSize, const Rect& rect, const std::string& alignment,
             bool wrap, TextLayout& out);

  std::vector<std::filesystem::path> folders_;
  std::map<std::string, std::unique_ptr<FontFace>> faces_;  // by file name; null when unreadable
};

}  // namespace dread::view
