/*
 * Turns strings into positioned glyph quads over a baked coverage atlas. A layout call finds a
 * face, decodes the text to codepoints, settles a pixel size and has place() wrap, align and emit
 * the quads. Faces are cached by file name and atlases by pixel size within a face, so the first
 * use of either pays for the loading or baking. A TextLayout only points to its atlas, which the
 * Fonts object owns, so it must not outlive that object. Positions have y pointing up, while atlas
 * rows run down.
 */
#include "view/font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "host/files/font_file.hpp"
#include "host/platform/ui.hpp"

namespace dread::view {

namespace {
// Glyphs are stored from kFirst on, so a codepoint's index is cp - kFirst: 'A' (65) is glyph 33.
constexpr uint32_t kFirst = 32, kLast = 255;
constexpr int kMaxPixelSize = 256;
const char* const kRegular = "DejaVuSans.ttf";
const char* const kBold = "DejaVuSans-Bold.ttf";

// Gives one codepoint per character, with '?' for what the atlas cannot hold. The bytes C3 A9
// become (3 << 6) | 0x29 = 233, an e with an acute accent. Three- and four-byte sequences are
// skipped whole and give a single '?'. A stray continuation byte, or a two-byte lead at the very
// end, gives '?' and moves on by one byte.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = '?';
    size_t n = 1;
    if (c < 0x80) cp = c;
    else if ((c >> 5) == 0x6 && i + 1 < s.size()) cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu), n = 2;
    else if ((c >> 4) == 0xE) n = 3;
    else if ((c >> 3) == 0x1E) n = 4;
    out.push_back(cp);
    // A sequence cut off at the end can carry i past the size, which the loop's < handles.
    i += n;
  }
  return out;
}
}  // namespace

struct FontFace {
  // info points into these bytes and does not copy them, so they must stay unchanged for as long
  // as the face is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float ascent = 0, descent = 0, lineGap = 0;  // font units
  std::map<int, std::unique_ptr<GlyphAtlas>> atlases;

  float scale(int px) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px)); }
  float advance(uint32_t cp, int px) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    return static_cast<float>(adv) * scale(px);
  }
};

Fonts::Fonts(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
Fonts::~Fonts() = default;

bool Fonts::available() const {
  // face() fills the cache and so is not const; asking for the regular face loads it on the first
  // call.
  return const_cast<Fonts*>(this)->face(kRegular, false) != nullptr;
}

FontFace* Fonts::face(const std::string& name, bool bold) {
  // A font the content does not ship is drawn in the bundled face (labels name "Arial.ttf").
  auto load = [this](const std::string& file) -> FontFace* {
    // A null entry counts as found: a font that could not be read is not looked for again in this
    // object's life.
    auto it = faces_.find(file);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<FontFace> f;
    if (file.find('/') == std::string::npos && file.find("..") == std::string::npos)
      for (auto& dir : folders_) {
        // Opened at the end so that tellg gives the size, which is checked before any bytes are
        // read.
        std::ifstream in(dir / file, std::ios::binary | std::ios::ate);
        if (!in) continue;
        const auto size = static_cast<std::streamoff>(in.tellg());
        if (size < 0 || static_cast<uint64_t>(size) > kMaxFontBytes) continue;
        in.seekg(0);
        auto face = std::make_unique<FontFace>();
        face->data.assign(std::istreambuf_iterator<char>(in), {});
        // The glyph reader trusts the file's offsets: a font that fails the check is not used
        // (`dread check` names what is wrong with it).
        if (auto problem = fontProblem(face->data)) {
          std::fprintf(stderr, "dread: font %s is not used: %s\n", (dir / file).c_str(), problem->c_str());
          continue;
        }
        const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) continue;
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
        face->ascent = static_cast<float>(a), face->descent = static_cast<float>(d), face->lineGap = static_cast<float>(g);
        f = std::move(face);
        break;
      }
    return (faces_[file] = std::move(f)).get();
  };
  if (bold)
    if (FontFace* f = load(kBold)) return f;
  if (FontFace* f = load(name)) return f;
  return load(kRegular);
}

const GlyphAtlas& Fonts::atlas(FontFace& f, int px) {
  auto& slot = f.atlases[px];
  if (slot) return *slot;
  auto a = std::make_unique<GlyphAtlas>();
  a->pixelSize = px;
  int side = 64;
  // A first guess at the side: at 20 pixels, sqrt(224) * 20 * 1.4 is about 419, so 512 is tried
  // first. If the glyphs do not fit, the loop below doubles it, up to 8192.
  const float need = std::sqrt(static_cast<float>(kLast - kFirst + 1)) * static_cast<float>(px) * 1.4f;
  while (static_cast<float>(side) < need) side *= 2;
  std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
  for (;; side *= 2) {
    a->coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, a->coverage.data(), side, side, 0, 1, nullptr)) break;
    // STBTT_POINT_SIZE makes the size count per em, as FontFace::scale does. With a plain pixel
    // height the baked glyphs would not match the advances that wrapping measures.
    const int ok = stbtt_PackFontRange(&pc, f.data.data(), 0, STBTT_POINT_SIZE(static_cast<float>(px)), kFirst,
                                       static_cast<int>(kLast - kFirst + 1), packed.data());
    stbtt_PackEnd(&pc);
    if (ok || side >= 8192) break;
  }
  a->width = a->height = side;
  for (auto& p : packed)
    a->glyphs.push_back({static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1), static_cast<float>(p.y1),
                         p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance});
  slot = std::move(a);
  return *slot;
}

namespace {
// Lines of `text` at `px`, broken at newlines and, when `width` is positive, between words.
std::vector<std::vector<uint32_t>> wrapLines(const FontFace& f, const std::vector<uint32_t>& text, int px, float width) {
  // There is at least one line, even for empty text. With a positive width, spaces only separate
  // words, so runs of them shrink to one and leading ones vanish; without a width they are kept as
  // part of the word.
  std::vector<std::vector<uint32_t>> lines(1);
  auto widthOf = [&](const std::vector<uint32_t>& l) {
    float w = 0;
    for (uint32_t c : l) w += f.advance(c, px);
    return w;
  };
  std::vector<uint32_t> word;
  auto flushWord = [&] {
    if (word.empty()) return;
    auto& line = lines.back();
    std::vector<uint32_t> joined = line;
    if (!joined.empty()) joined.push_back(' ');
    joined.insert(joined.end(), word.begin(), word.end());
    // The small slack keeps rounding in the summed advances from pushing out a word that fits
    // exactly.
    if (width <= 0 || widthOf(joined) <= width + 0.01f || line.empty()) {
      if (width > 0 && line.empty() && widthOf(word) > width + 0.01f) {
        // A word wider than the label breaks where it must.
        for (uint32_t c : word) {
          // lines.back() is asked for anew each time, because emplace_back may move the lines and
          // leave the reference `line` dangling.
          std::vector<uint32_t> more = lines.back();
          more.push_back(c);
          // A line takes its first character even if that alone is too wide, so no empty lines
          // pile up.
          if (!lines.back().empty() && widthOf(more) > width + 0.01f) lines.emplace_back();
          lines.back().push_back(c);
        }
      } else {
        line = std::move(joined);
      }
    } else {
      lines.push_back(word);
    }
    word.clear();
  };
  for (uint32_t c : text) {
    if (c == '\n') {
      flushWord();
      // The pending word goes to the old line first. "a\n\nb" gives three lines, the middle one
      // empty.
      lines.emplace_back();
    } else if (c == ' ' && width > 0) {
      flushWord();
    } else {
      word.push_back(c);
    }
  }
  flushWord();
  return lines;
}

// The descent is negative below the baseline, so subtracting it adds to the height: 1900 - (-500)
// + 0 is 2400 font units.
float lineHeight(const FontFace& f, int px) { return (f.ascent - f.descent + f.lineGap) * f.scale(px); }
}  // namespace

void Fonts::place(FontFace& f, const std::vector<uint32_t>& text, int px, const Rect& rect, const std::string& alignment,
                  bool wrap, TextLayout& out) {
  const GlyphAtlas& a = atlas(f, px);
  out.atlas = &a;
  const auto lines = wrapLines(f, text, px, wrap ? rect.width : 0.0f);
  const float lh = lineHeight(f, px);
  // Lines that do not fit below the first are left out, as a label that truncates.
  size_t shown = lines.size();
  // The first line shows even in a rectangle too low for it. A height of 50 with lines of 20 shows
  // two.
  if (lh > 0) shown = std::min(shown, static_cast<size_t>(std::max(1.0f, std::floor(rect.height / lh + 0.001f))));
  const float total = lh * static_cast<float>(shown);
  const bool upper = alignment.rfind("Upper", 0) == 0, lower = alignment.rfind("Lower", 0) == 0;
  const bool left = alignment.find("Left") != std::string::npos, right = alignment.find("Right") != std::string::npos;
  // For y = 0, height 100 and 40 of text, the top is 100 for Upper, 40 for Lower and 70 for
  // anything else.
  const float top = upper ? rect.y + rect.height : lower ? rect.y + total : rect.y + rect.height * 0.5f + total * 0.5f;
  const float asc = f.ascent * f.scale(px);
  for (size_t i = 0; i < shown; ++i) {
    const auto& line = lines[i];
    float w = 0;
    for (uint32_t c : line) w += f.advance(c, px);
    float x = left ? rect.x : right ? rect.x + rect.width - w : rect.x + (rect.width - w) * 0.5f;
    // Whole-pixel starts keep a line's left edge and baseline on the target's pixel grid.
    x = std::round(x);
    const float baseline = std::round(top - asc - lh * static_cast<float>(i));
    for (uint32_t c : line) {
      const uint32_t cp = c >= kFirst && c <= kLast ? c : '?';
      const auto& g = a.glyphs[cp - kFirst];
      // A space has an empty box: it gives no quad but still moves the pen.
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        // The offsets count downwards from the baseline, so yoff2 gives the lower edge: baseline
        // 100 with yoff -12 and yoff2 3 spans 97 to 112.
        const Rect q{x + g.xoff, baseline - g.yoff2, g.xoff2 - g.xoff, g.yoff2 - g.yoff};
        const float iw = 1.0f / static_cast<float>(a.width), ih = 1.0f / static_cast<float>(a.height);
        out.glyphs.push_back({q, {g.x0 * iw, g.y1 * ih}, {g.x1 * iw, g.y0 * ih}});
      }
      x += g.advance;
    }
  }
}

void Fonts::layout(const Text& text, const Rect& rect, float unitScale, TextLayout& out) {
  out.glyphs.clear();
  out.atlas = nullptr;
  FontFace* f = face(text.font, text.bold);
  if (!f || rect.width <= 0 || rect.height <= 0) return;
  const auto cps = decodeUtf8(text.text());
  int size = text.fontSize;
  if (text.bestFit) {
    // The largest size in the label's range whose wrapped lines fit its rectangle.
    const int lo = std::max(1, std::min(text.resizeTextMinSize, text.resizeTextMaxSize));
    // The limits may come in either order: 40 and 10 still search from 40 down to 10. If nothing
    // fits, the smallest size stays.
    const int hi = std::max(lo, std::max(text.resizeTextMinSize, text.resizeTextMaxSize));
    size = lo;
    for (int s = hi; s >= lo; --s) {
      const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(s) * unitScale)), 1, kMaxPixelSize);
      const auto lines = wrapLines(*f, cps, px, rect.width);
      bool fits = lineHeight(*f, px) * static_cast<float>(lines.size()) <= rect.height + 0.01f;
      // Height alone is not enough, since wrapping can leave a line wider than the rectangle, such
      // as a single wide character.
      for (auto& l : lines) {
        float w = 0;
        for (uint32_t c : l) w += f->advance(c, px);
        fits = fits && w <= rect.width + 0.01f;
      }
      if (fits) {
        size = s;
        break;
      }
    }
  }
  out.fontSize = size;
  const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * unitScale)), 1, kMaxPixelSize);
  place(*f, cps, px, rect, text.alignment, true, out);
}

void Fonts::layout(const std::string& utf8, const std::string& font, bool bold, int pixelSize, const Rect& rect,
                   const std::string& alignment, TextLayout& out) {
  out.glyphs.clear();
  out.atlas = nullptr;
  FontFace* f = face(font, bold);
  // Unlike the label's layout, this one accepts an empty rectangle: a width of 0 turns wrapping
  // off, and the first line is still placed.
  if (!f) return;
  out.fontSize = pixelSize;
  place(*f, decodeUtf8(utf8), std::clamp(pixelSize, 1, kMaxPixelSize), rect, alignment, true, out);
}

}  // namespace dread::view
