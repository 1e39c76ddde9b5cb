#pragma once
// The component reference and the editor schemas, generated from the registry:
// `dread describe [TYPE] [--markdown]` and `dread schema [scene|playtest]`.
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace dread {

struct FieldInfo;

// A field's value in a fresh component, as a scene file writes it.
nlohmann::json fieldDefault(const FieldInfo& f, const void* fresh);

// Prints every registered type, or the one named; an unknown name is an error
// on `err` naming the nearest type. Returns the exit code (0, or 2).
int describeTypes(const std::string& type, bool markdown, std::ostream& out, std::ostream& err);

// Prints the JSON Schema (draft-07) of scene files ("scene" or "") or playtests
// ("playtest"), for editors with a YAML language server. Returns 0, or 2 for an
// unknown kind.
int printSchema(const std::string& kind, std::ostream& out, std::ostream& err);

}  // namespace dread
