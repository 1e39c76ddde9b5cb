#pragma once
// Edits written back into a scene file as a designer would make them by hand:
// only the edited values' text changes; every comment, blank line, key order,
// quoting and bracket style of the file stays as it was.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/diagnostic.hpp"

namespace dread {

// One value to write: a field of a component, or a key of the object itself.
struct SceneEdit {
  std::string object;     // the object's path, "Player/Eye"
  std::string component;  // the component's type; empty for the object's own keys (position, active, tag...)
  int occurrence = 0;     // which component of that type on the object, from 0
  std::string field;      // the key as the file writes it
  std::string value;      // the new value as YAML text: "2", "[0, 1, 0]", "Canvas/Hand", "\"a: b\""
};

// Applies `edits` in turn to `text` (a scene file; `file` names it in messages).
// A value already in the file is replaced in its own style: a list or map that
// keeps its shape changes only the items that differ, a scalar keeps its quotes,
// a block list stays a block list. A key not yet in the file is added at the end
// of its map, in that map's style and indentation (a bare `- Camera` becomes
// `- Camera: {field: value}`). The same value however written (1 and 1.0, yes
// and true) is left as written. False, with one diagnostic per edit that cannot
// be placed (an object or component the file does not hold, a value written
// through an alias or with a tag, a value that is not YAML), and `out` unchanged.
bool patchSceneText(std::string_view text, const std::string& file, const std::vector<SceneEdit>& edits,
                    std::string& out, Diagnostics& diags);

// A text as a scene file writes it: bare where it reads back as the same text,
// in or out of brackets, else in double quotes.
std::string sceneString(std::string_view text);

// Reads `path`, patches it and writes it back whole or not at all.
bool saveSceneEdits(const std::filesystem::path& path, const std::vector<SceneEdit>& edits, Diagnostics& diags);

}  // namespace dread
