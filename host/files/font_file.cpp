/*
 * Walks a TrueType font the way the font reader will and gives the first problem as text, or no
 * value when it finds none. fontProblem runs the stages in a fixed order: table directory,
 * metrics, glyph offsets, character map, then the glyph outlines. Later stages depend on what
 * earlier ones put in Font, such as table ranges, glyph count and offset format. A failed stage
 * records its reason through Font::refuse and returns false, which stops the rest.
 */
#include "host/files/font_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "host/files/yamlfile.hpp"

namespace dread {

namespace {

// Reads inside one region of the file; any read outside it marks the whole check failed.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> d) : d_(d) {}
  // Subtracts instead of adding, so a huge at cannot wrap round: with 12 bytes, at 10 and n 4
  // compares 4 with the 2 left and fails.
  bool has(uint64_t at, uint64_t n) const { return at <= d_.size() && n <= d_.size() - at; }
  uint32_t u8(uint64_t at) const { return has(at, 1) ? d_[at] : fail(); }
  uint32_t u16(uint64_t at) const { return has(at, 2) ? (uint32_t{d_[at]} << 8) | d_[at + 1] : fail(); }
  // The cast to 16 bits brings back the sign: 0xffff reads as -1.
  int32_t s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(uint64_t at) const { return has(at, 4) ? (u16(at) << 16) | u16(at + 2) : fail(); }
  size_t size() const { return d_.size(); }
  bool failed() const { return bad_; }

 private:
  // A read out of bounds gives 0 and leaves a mark, so a caller can go on without testing it;
  // fontProblem looks at the mark at the end. The mark is mutable because the read methods are
  // const.
  uint32_t fail() const {
    bad_ = true;
    return 0;
  }
  std::span<const uint8_t> d_;
  mutable bool bad_ = false;
};

// Where a table lies, in bytes from the start of the file.
struct Table {
  uint64_t at = 0, length = 0;
  bool found = false;
};

// The largest glyph box a font may state, in ems.
constexpr int kMaxGlyphEms = 16;

struct Font {
  explicit Font(std::span<const uint8_t> d) : r(d) {}
  Reader r;
  Table head, maxp, hhea, hmtx, loca, glyf, cmap;
  uint32_t glyphs = 0;
  uint32_t unitsPerEm = 0;
  bool longLoca = false;
  std::string problem;

  // Keeps the first reason, since later ones may just follow from it, and returns false so that a
  // check can refuse and return in one statement.
  bool refuse(std::string why) {
    if (problem.empty()) problem = std::move(why);
    return false;
  }
  // Here at counts from the start of the table, while Reader::has counts from the start of the
  // file. readDirectory has already placed the table inside the file, so a range that passes here
  // is inside the file too.
  bool need(const Table& t, const char* name, uint64_t at, uint64_t n) {
    if (n <= t.length && at <= t.length - n) return true;
    return refuse(std::string("the '") + name + "' table is too short for what it declares");
  }
};

bool readDirectory(Font& f) {
  const Reader& r = f.r;
  if (r.size() < 12) return f.refuse("the file is too short to be a font");
  const uint32_t version = r.u32(0);
  if (version == 0x4f54544f) return f.refuse("fonts with PostScript (CFF) outlines are not supported; use a TrueType font");
  if (version == 0x74746366) return f.refuse("font collections (.ttc) are not supported; use a single TrueType font");
  if (version != 0x00010000 && version != 0x74727565) return f.refuse("not a TrueType font (unknown signature)");
  const uint32_t count = r.u16(4);
  // The header takes 12 bytes and a directory record 16, so 10 tables need 172 bytes. Past this
  // test the record reads below stay in bounds.
  if (!r.has(12, uint64_t{count} * 16)) return f.refuse("the table directory runs past the end of the file");
  const struct {
    const char* tag;
    Table* table;
  } wanted[] = {{"head", &f.head}, {"maxp", &f.maxp}, {"hhea", &f.hhea}, {"hmtx", &f.hmtx},
                {"loca", &f.loca}, {"glyf", &f.glyf}, {"cmap", &f.cmap}};
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t e = 12 + uint64_t{i} * 16;
    for (const auto& w : wanted) {
      // The tag letters are packed high byte first to match u32: head becomes 0x68656164.
      if (r.u32(e) != (uint32_t{uint8_t(w.tag[0])} << 24 | uint32_t{uint8_t(w.tag[1])} << 16 |
                       uint32_t{uint8_t(w.tag[2])} << 8 | uint8_t(w.tag[3])))
        continue;
      // The reader takes the first table of a tag, and so does the check.
      if (w.table->found) continue;
      w.table->found = true;
      w.table->at = r.u32(e + 8);
      w.table->length = r.u32(e + 12);
      if (!r.has(w.table->at, w.table->length))
        return f.refuse(std::string("the '") + w.tag + "' table ends past the end of the file");
    }
  }
  for (const auto& w : wanted)
    if (!w.table->found) return f.refuse(std::string("the font has no '") + w.tag + "' table");
  return true;
}

bool readMetrics(Font& f) {
  const Reader& r = f.r;
  if (!f.need(f.head, "head", 0, 54)) return false;
  const uint32_t unitsPerEm = r.u16(f.head.at + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return f.refuse("the 'head' table's units per em is outside 16 to 16384");
  // walk() multiplies this by kMaxGlyphEms to limit the size of a glyph's box.
  f.unitsPerEm = unitsPerEm;
  const int32_t locFormat = r.s16(f.head.at + 50);
  if (locFormat != 0 && locFormat != 1) return f.refuse("the 'head' table names an unknown 'loca' format");
  f.longLoca = locFormat == 1;
  if (!f.need(f.maxp, "maxp", 0, 6)) return false;
  f.glyphs = r.u16(f.maxp.at + 4);
  if (f.glyphs == 0) return f.refuse("the font has no glyphs");
  if (!f.need(f.hhea, "hhea", 0, 36)) return false;
  const uint32_t longMetrics = r.u16(f.hhea.at + 34);
  if (longMetrics == 0 || longMetrics > f.glyphs)
    return f.refuse("the 'hhea' table's count of metrics does not fit the glyph count");
  // The first longMetrics glyphs take 4 bytes and the others 2: 100 glyphs with 98 long entries
  // need 98 * 4 + 2 * 2 = 396 bytes.
  if (!f.need(f.hmtx, "hmtx", 0, uint64_t{longMetrics} * 4 + uint64_t{f.glyphs - longMetrics} * 2)) return false;
  return true;
}

// Offsets of glyph i in glyf, from loca; the entries rise and stay inside glyf.
bool readLocations(Font& f, std::vector<uint64_t>& at) {
  const Reader& r = f.r;
  const uint64_t entry = f.longLoca ? 4 : 2;
  if (!f.need(f.loca, "loca", 0, (uint64_t{f.glyphs} + 1) * entry)) return false;
  at.resize(f.glyphs + 1);
  for (uint32_t i = 0; i <= f.glyphs; ++i) {
    // The short form stores half the offset, so an entry of 50 means byte 100.
    at[i] = f.longLoca ? r.u32(f.loca.at + i * 4) : uint64_t{r.u16(f.loca.at + i * 2)} * 2;
    if (at[i] > f.glyf.length) return f.refuse("glyph " + std::to_string(i) + " starts past the end of the 'glyf' table");
    // Entry i + 1 is also the end of glyph i, which is why there is one entry more than there are
    // glyphs. Equal neighbours mean a glyph without an outline; a falling pair would give it a
    // negative length.
    if (i > 0 && at[i] < at[i - 1]) return f.refuse("the 'loca' table's glyph offsets go backwards at glyph " + std::to_string(i));
  }
  return true;
}

// A glyph's outline, walked as the reader walks it. The reader sizes a glyph's bitmap from the
// box in its header, and its rasterizer asserts that the outline stays inside that bitmap: every
// point (a composite's after the moves and scales of its parts) must lie in the glyph's box.
struct Box {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Stays true for a glyph without an outline, which tells composite() that there are no points to
  // place.
  bool empty = true;
};

// Glyph numbers index state and extent directly, so both need f.glyphs elements from the start.
// The verdict of a walk is kept in f.problem.
struct Glyphs {
  Font& f;
  const std::vector<uint64_t>& at;
  std::vector<int8_t> state;  // 0 unseen, 1 on the path being walked, 2 done
  std::vector<Box> extent;    // where each glyph's points lie

  // Checks an outline made of contours, in file order: contour ends, instructions, flags, x
  // coordinates, y coordinates. On success extent holds the stated box rather than the tightest
  // one, which is enough because the points have been shown to lie in it.
  bool simple(uint32_t g, uint64_t from, uint64_t end, int32_t contours) {
    const Reader& r = f.r;
    const auto bad = [&](const char* what) { return f.refuse("glyph " + std::to_string(g) + ": " + what); };
    uint64_t p = from + 10;
    if (p + uint64_t(contours) * 2 + 2 > end) return bad("its contours run past its end");
    uint32_t last = 0;
    for (int32_t c = 0; c < contours; ++c) {
      const uint32_t e = r.u16(p + uint64_t(c) * 2);
      if (c > 0 && e <= last) return bad("its contour ends do not rise");
      last = e;
    }
    // A contour end is the number of its last point, counted from 0: ends 3 and 7 mean 8 points.
    const uint64_t points = uint64_t{last} + 1;
    p += uint64_t(contours) * 2;
    // Steps over the instruction length and the instructions. This may carry p past end, which the
    // flag loop catches, as there is at least one point to read.
    p += 2 + r.u16(p);
    std::vector<uint8_t> flags;
    flags.reserve(points);
    while (flags.size() < points) {
      if (p >= end) return bad("its point flags run past its end");
      const uint8_t fl = static_cast<uint8_t>(r.u8(p++));
      uint32_t repeat = 0;
      // Flags are run-length coded: a flag with bit 8 is followed by a count of further copies, so
      // a count of 3 covers 4 points.
      if (fl & 8) {
        if (p >= end) return bad("its point flags run past its end");
        repeat = r.u8(p++);
      }
      for (uint32_t k = 0; k <= repeat && flags.size() < points; ++k) flags.push_back(fl);
    }
    // The reader looks one point ahead of a contour that starts off the curve.
    const uint32_t lastStart = contours > 1 ? r.u16(from + 10 + uint64_t(contours - 2) * 2) + 1 : 0;
    if (lastStart + 1 == points && !(flags.back() & 1)) return bad("its last contour is a single point off the curve");
    Box box;
    const Box stated{r.s16(from + 2), r.s16(from + 4), r.s16(from + 6), r.s16(from + 8), false};
    for (int axis = 0; axis < 2; ++axis) {
      const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
      // The x steps of the whole glyph come before the y steps, so v restarts at 0 for the second
      // axis while p runs on.
      int64_t v = 0;
      for (uint8_t fl : flags) {
        // A short step is one byte, with sameBit as its sign: 20 adds 20 when the bit is set and
        // takes 20 away when it is not. Without shortBit, a set sameBit means the coordinate does
        // not change and takes no bytes, and a clear one means a signed 16-bit step.
        if (fl & shortBit) {
          if (p + 1 > end) return bad("its coordinates run past its end");
          const int64_t d = r.u8(p++);
          v += (fl & sameBit) ? d : -d;
        } else if (!(fl & sameBit)) {
          if (p + 2 > end) return bad("its coordinates run past its end");
          v += r.s16(p);
          p += 2;
        }
        // A running sum of 40000 is judged as -25536. Points off the curve are tested too: a
        // quadratic curve stays within the hull of its points, so the box that holds them holds
        // the curve.
        const int32_t at16 = static_cast<int16_t>(v);  // the reader keeps 16 bits
        if (at16 < (axis == 0 ? stated.x0 : stated.y0) || at16 > (axis == 0 ? stated.x1 : stated.y1))
          return bad("a point lies outside its box");
      }
    }
    box = stated;
    box.empty = false;
    extent[g] = box;
    return true;
  }

  // Checks a glyph built from other glyphs. For each part it reads the offset and scale, walks the
  // part itself, then tests the moved corners of the part's extent against this glyph's stated
  // box.
  bool composite(uint32_t g, uint64_t from, uint64_t end, int depth) {
    const Reader& r = f.r;
    const auto bad = [&](const std::string& what) { return f.refuse("glyph " + std::to_string(g) + ": " + what); };
    uint64_t p = from + 10;
    const Box stated{r.s16(from + 2), r.s16(from + 4), r.s16(from + 6), r.s16(from + 8), false};
    for (bool more = true; more;) {
      if (p + 4 > end) return bad("its components run past its end");
      const uint32_t fl = r.u16(p), part = r.u16(p + 2);
      p += 4;
      if (!(fl & 2)) return bad("a component placed by matching points is not supported");
      double dx, dy;
      if (fl & 1) {
        if (p + 4 > end) return bad("its components run past its end");
        dx = r.s16(p), dy = r.s16(p + 2);
        p += 4;
      } else {
        if (p + 2 > end) return bad("its components run past its end");
        dx = static_cast<int8_t>(r.u8(p)), dy = static_cast<int8_t>(r.u8(p + 1));
        p += 2;
      }
      double a = 1, b = 0, c = 0, d = 1;
      // Scales are fixed point with 14 fraction bits: 0x4000 is 1.0 and 0x2000 is 0.5.
      const auto f2dot14 = [&](uint64_t q) { return r.s16(q) / 16384.0; };
      // One of three forms is read: a single factor, separate x and y factors, or a full 2 by 2
      // matrix. With none of the bits set the matrix stays the identity.
      if (fl & 8) {
        if (p + 2 > end) return bad("its components run past its end");
        a = d = f2dot14(p);
        p += 2;
      } else if (fl & 0x40) {
        if (p + 4 > end) return bad("its components run past its end");
        a = f2dot14(p), d = f2dot14(p + 2);
        p += 4;
      } else if (fl & 0x80) {
        if (p + 8 > end) return bad("its components run past its end");
        a = f2dot14(p), b = f2dot14(p + 2), c = f2dot14(p + 4), d = f2dot14(p + 6);
        p += 8;
      }
      if (part >= f.glyphs) return bad("a component names glyph " + std::to_string(part) + ", which the font does not have");
      // The part has to be walked before its extent is read below. The test above it keeps part
      // within state and extent.
      if (!walk(part, depth + 1)) return false;
      // The corners of the part's points, moved as the reader moves them (it keeps the whole
      // part of each coordinate), bound every point of the part.
      const Box& e = extent[part];
      if (!e.empty) {
        // m and n multiply the whole sum, offset included. With a = d = 0.5, x = 100 and dx = 10,
        // m is 0.5 and the corner lands at 0.5 * (50 + 10) = 30.
        const double m = std::sqrt(a * a + b * b), n = std::sqrt(c * c + d * d);
        for (const int32_t x : {e.x0, e.x1})
          for (const int32_t y : {e.y0, e.y1}) {
            // A part that is moved but not scaled may touch the edge of the box; a scaled one has
            // to stay a unit inside. With x1 = 500, a corner at 500 passes for the first and is
            // refused for the second.
            const double tx = std::trunc(m * (a * x + c * y + dx)), ty = std::trunc(n * (b * x + d * y + dy));
            // One unit of room for the reader's single-precision arithmetic.
            if (tx < stated.x0 + 1 || tx > stated.x1 - 1 || ty < stated.y0 + 1 || ty > stated.y1 - 1)
              if (tx < stated.x0 || tx > stated.x1 || ty < stated.y0 || ty > stated.y1 || !(a == 1 && d == 1 && b == 0 && c == 0))
                return bad("a component is moved or scaled outside its box");
          }
      }
      more = (fl & 0x20) != 0;
    }
    // A composite that uses this glyph as a part tests this box, so it need not look at the parts
    // inside it.
    extent[g] = stated;
    extent[g].empty = false;
    return true;
  }

  bool walk(uint32_t g, int depth) {
    // A glyph shared by several composites is walked once.
    if (state[g] == 2) return true;
    // If glyph 5 has part 7 and glyph 7 has part 5, the second arrival at 5 finds state 1 and the
    // recursion ends. The depth limit keeps a long chain from using up the stack.
    if (state[g] == 1 || depth > 16) return f.refuse("glyph " + std::to_string(g) + ": its components nest in a loop or too deep");
    state[g] = 1;
    const uint64_t from = f.glyf.at + at[g], end = f.glyf.at + at[g + 1];
    bool ok = true;
    if (end > from) {
      // The header is the contour count and the four box values, 2 bytes each.
      if (end - from < 10) return f.refuse("glyph " + std::to_string(g) + ": shorter than its header");
      const int32_t contours = f.r.s16(from);
      // The reader sizes the glyph's bitmap from this box: one that is inside out gives it a
      // negative width.
      if (f.r.s16(from + 2) > f.r.s16(from + 6) || f.r.s16(from + 4) > f.r.s16(from + 8))
        return f.refuse("glyph " + std::to_string(g) + ": its box is inside out");
      // An atlas is sized for glyphs of about an em (view/font.cpp gives each 20 ems and more), and
      // the reader's packer places a glyph wider than the atlas without a word, drawing past it.
      if (int64_t(f.r.s16(from + 6)) - f.r.s16(from + 2) > int64_t(kMaxGlyphEms) * f.unitsPerEm ||
          int64_t(f.r.s16(from + 8)) - f.r.s16(from + 4) > int64_t(kMaxGlyphEms) * f.unitsPerEm)
        return f.refuse("glyph " + std::to_string(g) + ": its box is more than " + std::to_string(kMaxGlyphEms) +
                        " ems wide or tall");
      // A count of 0 passes through with the extent left empty.
      if (contours > 0) ok = simple(g, from, end, contours);
      else if (contours == -1) ok = composite(g, from, end, depth);
      else if (contours < 0) ok = f.refuse("glyph " + std::to_string(g) + ": an unknown kind of outline");
    }
    // Set even when ok is false: the reason is in f.problem by then, and the loop in fontProblem
    // stops on it.
    state[g] = 2;
    return ok;
  }
};

// The subtable the reader picks: Windows Unicode (BMP or full), else any Unicode platform entry.
bool readCmap(Font& f) {
  const Reader& r = f.r;
  const Table& t = f.cmap;
  if (!f.need(t, "cmap", 0, 4)) return false;
  const uint32_t count = r.u16(t.at + 2);
  if (!f.need(t, "cmap", 4, uint64_t{count} * 8)) return false;
  uint64_t sub = 0;
  bool found = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t e = t.at + 4 + uint64_t{i} * 8;
    const uint32_t platform = r.u16(e), encoding = r.u16(e + 2);
    if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
      sub = r.u32(e + 4);  // the last match wins, as in the reader
      found = true;
    }
  }
  if (!found) return f.refuse("the 'cmap' table has no Unicode mapping");
  // sub counts from the start of cmap. This test also keeps the subtraction for room from wrapping
  // below zero.
  if (!f.need(t, "cmap", sub, 4)) return false;
  const uint64_t base = t.at + sub, room = t.length - sub;
  // g is 64 bits wide so that a group's start plus its span cannot wrap round and look small.
  const auto glyph = [&](uint64_t g, const char* where) {
    if (g < f.glyphs) return true;
    return f.refuse(std::string("the 'cmap' table maps a character to glyph ") + std::to_string(g) + " (" + where +
                    "), which the font does not have");
  };
  const uint32_t format = r.u16(base);
  if (format == 0) {
    const uint32_t length = r.u16(base + 2);
    if (length < 6 || length > room) return f.refuse("the 'cmap' subtable's length does not fit its table");
    // The length includes the 6 bytes before the glyph bytes, so 262 covers 256 characters.
    for (uint32_t i = 6; i < length; ++i)
      if (!glyph(r.u8(base + i), "format 0")) return false;
    return true;
  }
  if (format == 6) {
    const uint32_t n = r.u16(base + 8);
    if (10 + uint64_t{n} * 2 > room) return f.refuse("the 'cmap' subtable runs past its table");
    for (uint32_t i = 0; i < n; ++i)
      if (!glyph(r.u16(base + 10 + i * 2), "format 6")) return false;
    return true;
  }
  if (format == 12 || format == 13) {
    if (room < 16) return f.refuse("the 'cmap' subtable runs past its table");
    const uint64_t groups = r.u32(base + 12);
    if (16 + groups * 12 > room) return f.refuse("the 'cmap' subtable runs past its table");
    for (uint64_t i = 0; i < groups; ++i) {
      const uint64_t g = base + 16 + i * 12;
      const uint64_t first = r.u32(g), last = r.u32(g + 4), start = r.u32(g + 8);
      if (last < first) return f.refuse("a 'cmap' group ends before it starts");
      // In format 12 glyph numbers rise with the characters, so the last one is the highest and
      // stands for the group: characters 65 to 90 from glyph 36 end at 61. In format 13 the group
      // shares one glyph.
      if (!glyph(format == 12 ? start + (last - first) : start, "a group")) return false;
    }
    return true;
  }
  if (format != 4) return f.refuse("the 'cmap' subtable's format " + std::to_string(format) + " is not supported");
  if (room < 14) return f.refuse("the 'cmap' subtable runs past its table");
  // The field holds twice the number of segments.
  const uint32_t segments = r.u16(base + 6) / 2;
  if (segments == 0) return f.refuse("the 'cmap' subtable has no segments");
  // The reader's binary search trusts these three; they must be the ones the segment count gives.
  uint32_t range = 2;
  int selector = 0;
  while (range * 2 <= segments * 2) range *= 2, ++selector;
  // For 39 segments the doubled count is 78: range climbs from 2 to 64 in 5 steps, so the fields
  // must be 64, 5 and 14.
  if (r.u16(base + 8) != range || static_cast<int>(r.u16(base + 10)) != selector || r.u16(base + 12) != segments * 2 - range)
    return f.refuse("the 'cmap' subtable's search fields do not match its segment count");
  // Four arrays of 2-byte entries follow one another, with 2 bytes of padding after the first.
  const uint64_t ends = base + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                 offsets = deltas + segments * 2;
  if (offsets + segments * 2 > base + room) return f.refuse("the 'cmap' subtable's segments run past its table");
  int64_t previous = -1;
  for (uint32_t i = 0; i < segments; ++i) {
    const uint32_t last = r.u16(ends + i * 2), first = r.u16(starts + i * 2), offset = r.u16(offsets + i * 2);
    // Rising segments cover a character at most once, which holds the loops below to 65536 steps
    // in total. previous starts at -1 so that a first segment may begin at character 0.
    if (first > last || static_cast<int64_t>(first) <= previous) return f.refuse("the 'cmap' subtable's segments overlap or are out of order");
    previous = last;
    if (offset == 0) {
      const uint32_t delta = r.u16(deltas + i * 2);
      // The sum wraps at 16 bits, which lets delta act as a negative number: character 65 with
      // delta 65507 gives 65572, and so glyph 36. c is 32 bits wide, so the loop also ends when
      // last is 0xffff.
      for (uint32_t c = first; c <= last; ++c)
        if (!glyph((c + delta) & 0xffff, "format 4")) return false;
    } else {
      // The offset counts bytes from the place of its own entry, not from the start of the array.
      const uint64_t at = offsets + i * 2 + offset;
      if (at + (uint64_t{last} - first + 1) * 2 > base + room) return f.refuse("the 'cmap' subtable's glyph list runs past its table");
      for (uint32_t c = first; c <= last; ++c)
        if (!glyph(r.u16(at + (c - first) * 2), "format 4")) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> fontProblem(std::span<const uint8_t> data) {
  if (data.size() > kMaxFontBytes) return "the file is larger than " + std::to_string(kMaxFontBytes >> 20) + " MB";
  Font f(data);
  std::vector<uint64_t> at;
  // The order matters: readMetrics needs the tables, readLocations the glyph count and offset
  // format, and the outline walk needs the offsets in at.
  if (readDirectory(f) && readMetrics(f) && readLocations(f, at) && readCmap(f)) {
    Glyphs glyphs{f, at, std::vector<int8_t>(f.glyphs, 0), std::vector<Box>(f.glyphs)};
    for (uint32_t g = 0; g < f.glyphs && f.problem.empty(); ++g) glyphs.walk(g, 0);
  }
  // Catches a read that ran out of bounds, gave 0 and led to no other refusal.
  if (f.problem.empty() && f.r.failed()) f.problem = "a table reaches past the end of the file";
  if (f.problem.empty()) return std::nullopt;
  return f.problem;
}

std::optional<std::string> fontFileProblem(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Tested before reading, so that an oversized file is not loaded into memory. If the size cannot
  // be had, the read below decides.
  if (!ec && size > kMaxFontBytes) return "the file is larger than " + std::to_string(kMaxFontBytes >> 20) + " MB";
  std::string bytes, error;
  if (!readContentFile(root, file, bytes, error)) return "cannot read " + file.string() + ": " + error;
  return fontProblem(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace dread
