#include "host/files/font_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace dread {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bundledFont() {
  std::ifstream in(std::filesystem::path(DREAD_SOURCE_DIR) / "content/fonts/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t get32(const Bytes& d, size_t at) {
  return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}
uint32_t get16(const Bytes& d, size_t at) { return uint32_t{d[at]} << 8 | d[at + 1]; }
void put32(Bytes& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void put16(Bytes& d, size_t at, uint32_t v) {
  d[at] = static_cast<uint8_t>(v >> 8);
  d[at + 1] = static_cast<uint8_t>(v);
}

// Where each table's directory entry is.
std::map<std::string, size_t> directory(const Bytes& d) {
  std::map<std::string, size_t> out;
  for (uint32_t i = 0; i < get16(d, 4); ++i) {
    const size_t e = 12 + size_t{i} * 16;
    out[std::string(d.begin() + static_cast<long>(e), d.begin() + static_cast<long>(e) + 4)] = e;
  }
  return out;
}
size_t tableAt(const Bytes& d, const std::string& tag) { return get32(d, directory(d).at(tag) + 8); }

TEST(FontFile, TheBundledFontsPass) {
  const Bytes font = bundledFont();
  ASSERT_GT(font.size(), 100000u);
  EXPECT_EQ(fontProblem(font), std::nullopt);
  std::ifstream in(std::filesystem::path(DREAD_SOURCE_DIR) / "content/fonts/DejaVuSans-Bold.ttf", std::ios::binary);
  EXPECT_EQ(fontProblem(Bytes(std::istreambuf_iterator<char>(in), {})), std::nullopt);
}

// Each hostile change of a good font that made the glyph reader read past its buffer, loop or
// assert, and the reason the check gives for it.
TEST(FontFile, DamagedFontsAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* reason;
  };
  const auto tableOffsetPastTheEnd = [](const char* tag) {
    return [tag](Bytes& d) { put32(d, directory(d).at(tag) + 8, static_cast<uint32_t>(d.size() - 10)); };
  };
  const Case cases[] = {
      {"cut to 50,000 bytes", [](Bytes& d) { d.resize(50000); }, "table ends past the end of the file"},
      {"cut inside the directory", [](Bytes& d) { d.resize(40); }, "the table directory runs past the end of the file"},
      {"loca past the end", tableOffsetPastTheEnd("loca"), "the 'loca' table ends past the end of the file"},
      {"hmtx past the end", tableOffsetPastTheEnd("hmtx"), "the 'hmtx' table ends past the end of the file"},
      {"cmap past the end", tableOffsetPastTheEnd("cmap"), "the 'cmap' table ends past the end of the file"},
      {"glyf past the end", tableOffsetPastTheEnd("glyf"), "the 'glyf' table ends past the end of the file"},
      {"head past the end", tableOffsetPastTheEnd("head"), "the 'head' table ends past the end of the file"},
      {"no hmtx", [](Bytes& d) { d[directory(d).at("hmtx")] = 'X'; }, "the font has no 'hmtx' table"},
      {"a glyph beyond glyf",
       [](Bytes& d) {
         // loca is long or short by head; either way the last entry is made huge.
         const bool longLoca = get16(d, tableAt(d, "head") + 50) == 1;
         const size_t loca = tableAt(d, "loca"), glyphs = get16(d, tableAt(d, "maxp") + 4);
         if (longLoca) put32(d, loca + glyphs * 4, 0x7fffffff);
         else put16(d, loca + glyphs * 2, 0xffff);
       },
       "starts past the end of the 'glyf' table"},
      {"metrics for no glyph", [](Bytes& d) { put16(d, tableAt(d, "hhea") + 34, 0); },
       "the 'hhea' table's count of metrics does not fit the glyph count"},
      {"more glyphs than hmtx holds", [](Bytes& d) { put16(d, tableAt(d, "maxp") + 4, 0xffff); }, "too short"},
      {"units per em of zero", [](Bytes& d) { put16(d, tableAt(d, "head") + 18, 0); }, "units per em"},
      {"unknown loca format", [](Bytes& d) { put16(d, tableAt(d, "head") + 50, 7); }, "unknown 'loca' format"},
      {"PostScript outlines", [](Bytes& d) { put32(d, 0, 0x4f54544f); }, "CFF"},
      {"a collection", [](Bytes& d) { put32(d, 0, 0x74746366); }, "collections"},
      {"fewer glyphs than the characters map to",
       [](Bytes& d) {
         put16(d, tableAt(d, "maxp") + 4, 3);
         put16(d, tableAt(d, "hhea") + 34, 1);
       },
       "which the font does not have"},
  };
  const Bytes good = bundledFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes d = good;
    c.damage(d);
    const auto problem = fontProblem(d);
    ASSERT_TRUE(problem);
    EXPECT_THAT(*problem, testing::HasSubstr(c.reason));
  }
}

// Built by hand: two composite glyphs that name each other would send the reader round forever;
// a cmap subtable the reader asserts on; a glyph whose points run past its end; a glyph box
// inside out (found by fuzz_font).
TEST(FontFile, HandMadeOutlinesAndMapsTheReaderCannotTakeAreRefused) {
  // A minimal TrueType font with `glyphs` (each the bytes of its glyf entry) and a format-6 cmap
  // mapping 'A' to glyph 1.
  const auto font = [](const std::vector<Bytes>& glyphs, uint32_t cmapFormat) {
    std::map<std::string, Bytes> t;
    Bytes head(54, 0);
    put16(head, 18, 1000);
    put16(head, 50, 1);
    t["head"] = head;
    Bytes maxp(6, 0);
    put16(maxp, 4, static_cast<uint32_t>(glyphs.size()));
    t["maxp"] = maxp;
    Bytes hhea(36, 0);
    put16(hhea, 34, 1);
    t["hhea"] = hhea;
    t["hmtx"] = Bytes(4 + 2 * (glyphs.size() - 1), 0);
    Bytes loca, glyf;
    for (const Bytes& g : glyphs) {
      loca.resize(loca.size() + 4);
      put32(loca, loca.size() - 4, static_cast<uint32_t>(glyf.size()));
      glyf.insert(glyf.end(), g.begin(), g.end());
    }
    loca.resize(loca.size() + 4);
    put32(loca, loca.size() - 4, static_cast<uint32_t>(glyf.size()));
    t["loca"] = loca;
    t["glyf"] = glyf;
    Bytes cmap(12 + 12, 0);
    put16(cmap, 2, 1);
    put16(cmap, 4, 3), put16(cmap, 6, 1), put32(cmap, 8, 12);
    put16(cmap, 12, cmapFormat), put16(cmap, 14, 12), put16(cmap, 18, 'A'), put16(cmap, 20, 1), put16(cmap, 22, 1);
    t["cmap"] = cmap;
    Bytes out(12 + 16 * t.size(), 0);
    put32(out, 0, 0x00010000);
    put16(out, 4, static_cast<uint32_t>(t.size()));
    size_t e = 12;
    for (auto& [tag, bytes] : t) {
      for (int i = 0; i < 4; ++i) out[e + i] = static_cast<uint8_t>(tag[i]);
      put32(out, e + 8, static_cast<uint32_t>(out.size()));
      put32(out, e + 12, static_cast<uint32_t>(bytes.size()));
      out.insert(out.end(), bytes.begin(), bytes.end());
      while (out.size() % 4) out.push_back(0);
      e += 16;
    }
    return out;
  };
  const auto composite = [](uint32_t part) {
    Bytes g(10 + 6, 0);
    put16(g, 0, 0xffff);          // -1 contours: a composite
    put16(g, 10, 2), put16(g, 12, part);  // placed by x, y bytes
    return g;
  };
  // One contour of three points whose flags say each has two-byte coordinates that are not there.
  Bytes shortGlyph(10 + 2 + 2 + 3, 0);
  put16(shortGlyph, 0, 1), put16(shortGlyph, 10, 2);
  shortGlyph[14] = 1, shortGlyph[15] = 1, shortGlyph[16] = 1;
  Bytes triangle(10 + 2 + 2 + 3 + 3 + 3, 0);
  put16(triangle, 0, 1), put16(triangle, 10, 2);
  triangle[14] = 0x37, triangle[15] = 0x37, triangle[16] = 0x37;  // on the curve, one-byte positive moves
  triangle[17] = 10, triangle[18] = 10, triangle[19] = 0, triangle[20] = 0, triangle[21] = 10, triangle[22] = 0;
  put16(triangle, 2, 10), put16(triangle, 6, 20), put16(triangle, 8, 10);  // its box: x 10 to 20, y 0 to 10

  EXPECT_EQ(fontProblem(font({{}, triangle}, 6)), std::nullopt) << "the hand-made font itself is good";
  EXPECT_THAT(fontProblem(font({{}, composite(2), composite(1)}, 6)).value_or(""), testing::HasSubstr("nest in a loop"));
  EXPECT_THAT(fontProblem(font({{}, composite(1)}, 6)).value_or(""), testing::HasSubstr("nest in a loop"));
  EXPECT_THAT(fontProblem(font({{}, composite(9)}, 6)).value_or(""), testing::HasSubstr("glyph 9, which the font does not have"));
  EXPECT_THAT(fontProblem(font({{}, shortGlyph}, 6)).value_or(""), testing::HasSubstr("glyph 1: its coordinates run past its end"));
  EXPECT_THAT(fontProblem(font({{}, triangle}, 2)).value_or(""), testing::HasSubstr("format 2 is not supported"));
  // A point outside the glyph's box (found by fuzz_font: the rasterizer asserts), and a box whose
  // right edge is left of its left edge: the reader would size a bitmap of negative width.
  Bytes outside = triangle;
  put16(outside, 8, 5);
  EXPECT_THAT(fontProblem(font({{}, outside}, 6)).value_or(""), testing::HasSubstr("glyph 1: a point lies outside its box"));
  Bytes insideOut = triangle;
  put16(insideOut, 2, 100), put16(insideOut, 6, static_cast<uint32_t>(-100) & 0xffff);
  EXPECT_THAT(fontProblem(font({{}, insideOut}, 6)).value_or(""), testing::HasSubstr("glyph 1: its box is inside out"));
  // A box of many ems (found by fuzz_font: the packer placed the glyph across the atlas's edge and
  // drew past its end): 16 ems wide or tall is the most a font may state, at 1000 units per em.
  const struct {
    int x0, y1;
    bool refused;
  } boxes[] = {{20 - 16000, 10, false}, {20 - 16001, 10, true}, {10, 16000, false}, {10, 16001, true}};
  for (const auto& b : boxes) {
    Bytes wide = triangle;
    put16(wide, 2, static_cast<uint32_t>(b.x0) & 0xffff), put16(wide, 8, static_cast<uint32_t>(b.y1) & 0xffff);
    const auto problem = fontProblem(font({{}, wide}, 6));
    if (b.refused) {
      EXPECT_THAT(problem.value_or(""), testing::HasSubstr("glyph 1: its box is more than 16 ems wide or tall")) << b.x0 << " " << b.y1;
    } else {
      EXPECT_EQ(problem, std::nullopt) << b.x0 << " " << b.y1;
    }
  }
}

}  // namespace
}  // namespace dread
