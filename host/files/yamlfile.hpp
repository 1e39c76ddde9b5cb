#pragma once
// Reading content files safely: every YAML file of the content folder goes
// through here, so that no file can hang the loaders, recurse without end, or
// make them read something outside the content folder.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/yaml.hpp"
#include "host/files/content.hpp"

namespace dread {

// Every YAML file (scenes, playtests, the manifest, the asset list) is read by
// libyaml's event parser into a yaml::Document, and the refusals below are made
// as it reads: nothing walks the finished tree again.

// Deepest nesting of lists and maps a content file may use; real files stay below 15.
inline constexpr int kMaxYamlDepth = 64;
// Most values that aliases may add to a file, each counted every time it is used.
inline constexpr std::size_t kMaxYamlValues = 200000;

// What a file may hold besides the depth and the aliases, which hold for every
// file. A scene grows with its level (one of 20,000 objects writes more than
// kMaxYamlValues), so what it writes is bounded by its size alone; a file that
// never grows so (a playtest, the manifest, the asset list) is held to
// kMaxYamlValues for all it holds, written or aliased, and one of a million
// steps is refused as soon as it passes that, long before it is read whole.
struct YamlLimits {
  bool capWritten = false;
  // For a file read before its kind is known (`dread check FILE`): capped as a
  // small file unless its map starts with a scene's key (objects, templates).
  bool unlessScene = false;
};
inline constexpr YamlLimits kSceneLimits{false, false};
inline constexpr YamlLimits kSmallFileLimits{true, false};
inline constexpr YamlLimits kUnknownFileLimits{true, true};

// Reads `path`, which must be a readable regular file whose real path lies
// inside the real path of `root` (an empty root skips that test). A path
// holding a NUL is refused rather than cut short.
bool readContentFile(const std::filesystem::path& root, const std::filesystem::path& path, std::string& bytes,
                     std::string& error);

// Words for a parser error that comes of a line out of line with those above it
// (which column it stands in, which keys it could line up with) or of a ': '
// in an unquoted text, or "" for other errors. `line` and `column` are 1-based.
std::string indentationHint(std::string_view text, int line, int column, const std::string& parserMessage);

// Reads `text` into `doc` (its root is doc.root()): a syntax error (with a hint
// in words where indentation is the likely cause), a second document, nesting
// deeper than kMaxYamlDepth, an alias that contains itself or values past the
// limits are refused at their place in `file` (false); a key given twice in one
// map (null however spelt, lists and maps by their contents) is an error at the
// second one, and the tree is still read (true).
bool parseYamlText(std::string_view text, const std::string& file, yaml::Document& doc, Diagnostics& diags,
                   YamlLimits limits = kSceneLimits);
// Reads a content file (see readContentFile) and parses it. `what` names the
// file in the message when it cannot be read ("the scene file").
bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  yaml::Document& doc, Diagnostics& diags, YamlLimits limits = kSceneLimits);

}  // namespace dread
