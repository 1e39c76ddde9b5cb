#pragma once
// TrueType font files, checked before anything reads their glyphs. The glyph reader of the view
// (stb_truetype) trusts every table offset, length and glyph index of a font, so a truncated or
// hostile file would make it read past the end; this check walks the same tables the reader
// uses (the table directory, head, maxp, hhea, hmtx, loca, glyf and the cmap subtable it picks)
// and refuses a file in which any of them leaves the file, points past its table, maps a
// character to a glyph the font does not have, or nests composite glyphs in a loop. Fonts with
// PostScript outlines (CFF) and font collections are refused as not supported.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace dread {

// Larger files are refused before they are read: the game's fonts are well under a megabyte.
constexpr size_t kMaxFontBytes = 32u << 20;

// Nullopt for a font the glyph reader can use; else why not ("the 'loca' table ends past the
// end of the file"), without the file's name.
std::optional<std::string> fontProblem(std::span<const uint8_t> data);

// The same for a content file (read as readContentFile reads it, after a look at its size).
std::optional<std::string> fontFileProblem(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace dread
