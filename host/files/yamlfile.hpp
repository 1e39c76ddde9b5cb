#pragma once
// Reading content files safely: every YAML file of the content folder goes
// through here, so that no file can hang the loaders, recurse without end, or
// make them read something outside the content folder.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include "host/core/yaml.hpp"
#include "host/files/content.hpp"

namespace dread {

// Two readers share the refusals below. Scene files, which grow with the level,
// are read into a yaml::Document by libyaml's event parser (a 10,000-object
// scene in a fraction of yaml-cpp's time); the small files that the harness and
// the content folder read as YAML::Node stay on yaml-cpp.

// Deepest nesting of lists and maps a content file may use; real files stay below 15.
inline constexpr int kMaxYamlDepth = 64;
// Most values a file may expand to, aliases counted each time they are used.
// A yaml::Document counts only what aliases add: what is written is bounded by
// the file's size, and a level of 20,000 objects writes more than this.
inline constexpr std::size_t kMaxYamlValues = 200000;

// Refuses, with the place in `file`: an alias that contains itself, nesting
// deeper than kMaxYamlDepth, more than kMaxYamlValues values, and a key given
// twice in one map (at the second one). Returns false when the tree cannot be
// read at all (the first three); a repeated key only adds its error.
bool checkYamlTree(const YAML::Node& doc, const std::string& file, Diagnostics& diags);

// Parses `text` alone, without the checks of checkYamlTree: a syntax error
// (with a hint in words where indentation is the likely cause) or nesting
// deeper than the parser goes is refused at its place in `file`.
bool loadYamlText(std::string_view text, const std::string& file, YAML::Node& doc, Diagnostics& diags);

// Reads `path`, which must be a readable regular file whose real path lies
// inside the real path of `root` (an empty root skips that test). A path
// holding a NUL is refused rather than cut short.
bool readContentFile(const std::filesystem::path& root, const std::filesystem::path& path, std::string& bytes,
                     std::string& error);

// Parses text as YAML and checks the tree; errors go to `diags` with `file`.
// True when `doc` can be read, which it may be with errors reported.
// Words for a parser error that comes of a line out of line with those above it
// (which column it stands in, which keys it could line up with) or of a ': '
// in an unquoted text, or "" for other errors. `line` and `column` are 1-based.
std::string indentationHint(std::string_view text, int line, int column, const std::string& parserMessage);

bool parseYamlText(std::string_view text, const std::string& file, YAML::Node& doc, Diagnostics& diags);
// Reads a content file (see readContentFile) and parses it. `what` names the
// file in the message when it cannot be read ("the scene file").
bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  YAML::Node& doc, Diagnostics& diags);

// The same for a yaml::Document (scene files): the root is doc.root().
bool parseYamlText(std::string_view text, const std::string& file, yaml::Document& doc, Diagnostics& diags);
bool loadYamlFile(const std::filesystem::path& root, const std::filesystem::path& path, const std::string& what,
                  yaml::Document& doc, Diagnostics& diags);

// A value read by yaml-cpp (a scenario's step) as the codecs read it, places kept.
yaml::Node copyYaml(const YAML::Node& n, yaml::Document& doc);

}  // namespace dread
