#pragma once
// The edits an inspector makes to a live scene, kept so that they can be saved
// back into the scene's file on request (see scene_patch.hpp for how the file
// is changed). Nothing is written until save().
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/files/scene_patch.hpp"

namespace dread {

class Assets;
class Behaviour;
class Content;
class GameObject;
class Scene;

class SceneEdits {
 public:
  // Sets a field of a live component from `text`, read as the same value in the
  // scene file would be ("enabled" switches the component), and keeps the edit.
  // False, with the reason in `error`, for a field the type does not have, one
  // the behaviour keeps itself, or a value its codec refuses: the field then
  // keeps its value and nothing is kept.
  bool setField(Scene& scene, const Assets& assets, Behaviour& b, const std::string& field, const std::string& text,
                std::string& error);
  // A key of the object itself (position, rotation, scale, active, tag, layer),
  // changed already by the caller, as the file would write it.
  void objectKey(const GameObject& o, const std::string& key, std::string text);

  size_t size() const { return pending_.size(); }
  bool empty() const { return pending_.empty(); }
  void clear() { pending_.clear(); }
  // Writes every kept edit into the file of the scene it was made in (a level
  // played on since keeps its own) and forgets those written; a file that cannot
  // take its edits is left as it was, its edits are kept and `diags` says why.
  // `written` gets the files changed.
  bool save(const Content& content, Diagnostics& diags, std::vector<std::filesystem::path>* written = nullptr);

 private:
  struct Kept {
    std::string scene;  // the scene's name and build index, which name its file
    int index;
    SceneEdit edit;
  };
  void keep(const Scene& scene, SceneEdit e);
  std::vector<Kept> pending_;
};

// A float as a scene file writes it: the shortest text that reads back the same.
std::string sceneFloat(float v);
// A field's value (as fieldJson gives it) as a scene file writes it: floats in
// their shortest form (0.9, not 0.8999999761581421), texts bare where they can be.
std::string sceneText(const nlohmann::json& v);
// A vector of floats written [x, y, z], each rounded to `decimals` places
// (a dragged value carries noise no designer means).
std::string sceneVector(const float* v, int n, int decimals = 4);

}  // namespace dread
