// Font files: what the check accepts, the glyph reader must read without leaving the buffer,
// looping or asserting. An accepted font is read as the view reads it (metrics, every advance
// a label can ask for, an atlas of the Latin-1 glyphs).
#undef NDEBUG  // the glyph reader's own asserts are findings too
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "host/files/font_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (dread::fontProblem(std::span(data, size))) return 0;
  // The reader gets its own copy, as the view's face does, so a read past it is seen.
  std::vector<unsigned char> font(data, data + size);
  stbtt_fontinfo info{};
  const int offset = stbtt_GetFontOffsetForIndex(font.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, font.data(), offset)) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  (void)stbtt_ScaleForMappingEmToPixels(&info, 12.0f);
  for (int cp = 0; cp < 0x800; ++cp) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
  }
  std::vector<unsigned char> atlas(256 * 256);
  std::vector<stbtt_packedchar> packed(224);
  stbtt_pack_context pc;
  if (stbtt_PackBegin(&pc, atlas.data(), 256, 256, 0, 1, nullptr)) {
    (void)stbtt_PackFontRange(&pc, font.data(), 0, STBTT_POINT_SIZE(12.0f), 32, 224, packed.data());
    stbtt_PackEnd(&pc);
  }
  return 0;
}
