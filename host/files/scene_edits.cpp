/*
 * Formats values as scene file text, applies edits to the live scene and holds them until they are
 * saved. setField() parses a text, assigns it to the behaviour and then records it through keep();
 * objectKey() records a text without changing the object. save() groups the pending edits by
 * scene, hands each group to saveSceneEdits() and holds on to the groups that failed.
 */
#include "host/files/scene_edits.hpp"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/codec.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/files/content.hpp"
#include "host/files/yamlfile.hpp"

namespace dread {

std::string sceneFloat(float v) {
  if (v == 0.0f) v = 0.0f;  // no "-0"
  char buf[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same float, so
  // 0.1f becomes 0.1. It writes no terminator, so r.ptr marks the end.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string sceneText(const nlohmann::json& v) {
  if (v.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + sceneText(v[i]);
    return s + "]";
  }
  if (v.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it, first = false) s += (first ? "" : ", ") + it.key() + ": " + sceneText(*it);
    return s + "}";
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    const float f = static_cast<float>(d);
    // A double that began as a float is written as that float: 0.10000000149011612 comes out as
    // 0.1. Others keep their full double precision.
    if (static_cast<double>(f) == d) return sceneFloat(f);
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
  }
  if (v.is_string()) {
    return sceneString(v.get<std::string>());
  }
  return v.dump();
}

std::string sceneVector(const float* v, int n, int decimals) {
  // With 2 decimals the scale is 100, so 1.23456 becomes 123.456, rounds to 123 and is written as
  // 1.23.
  const double scale = std::pow(10.0, decimals);
  std::string s = "[";
  for (int i = 0; i < n; ++i)
    s += (i ? ", " : "") + sceneFloat(static_cast<float>(std::round(static_cast<double>(v[i]) * scale) / scale));
  return s + "]";
}

void SceneEdits::keep(const Scene& scene, SceneEdit e) {
  // A later edit of the same value replaces the earlier one.
  for (Kept& k : pending_) {
    SceneEdit& p = k.edit;
    // Both the name and the build index must match. The replaced edit keeps its place in the list
    // and takes just the new text.
    if (k.scene == scene.name() && k.index == scene.buildIndex() && p.object == e.object && p.component == e.component &&
        p.occurrence == e.occurrence && p.field == e.field) {
      p.value = std::move(e.value);
      return;
    }
  }
  pending_.push_back({scene.name(), scene.buildIndex(), std::move(e)});
}

bool SceneEdits::setField(Scene& scene, const Assets& assets, Behaviour& b, const std::string& field,
                          const std::string& text, std::string& error) {
  const TypeInfo& type = b.type();
  GameObject& o = b.gameObject();
  yaml::Document doc;
  Diagnostics syntax;
  if (!parseYamlText(text, "", doc, syntax) || !syntax.empty()) {
    error = syntax.empty() ? "not a value" : syntax.front().message;
    return false;
  }
  // Handled before the field table, so a field of this name in the table would not be reached
  // here.
  if (field == "enabled") {
    bool on = true;
    if (!doc.root().read(on)) {
      error = type.name + ".enabled expects true or false";
      return false;
    }
    b.setEnabled(on);
  } else {
    const FieldInfo* f = type.fields.find(field);
    if (!f || !f->settable) {
      error = f ? type.name + "." + field + " is kept by the behaviour itself"
                : type.name + " has no field '" + field + "'";
      return false;
    }
    LoadContext ctx;
    std::string problem;
    // The first message is kept, and any message counts as failure even if assign() returns true.
    ctx.onError = [&problem](const yaml::Mark&, const std::string& m) {
      if (problem.empty()) problem = m;
    };
    ctx.findObject = [&scene](std::string_view path) { return scene.find(path); };
    ctx.findTemplate = [&scene](std::string_view n) { return scene.findTemplate(n); };
    ctx.assets = &assets;
    ctx.self = &o;
    ctx.owner = type.name;
    ctx.field = field;
    if (!f->assign(type.self(b), doc.root(), ctx) || !problem.empty()) {
      error = problem.empty() ? type.name + "." + field + " cannot take this value" : problem;
      return false;
    }
  }
  // Counts the components of the same type that come before this one, to tell twins apart: in A,
  // B, A the second A gets 1.
  int occurrence = 0;
  for (auto& c : o.components()) {
    if (c.get() == &b) break;
    if (&c->type() == &type) ++occurrence;
  }
  // Reached after a successful change, so a refused value is never recorded.
  keep(scene, {o.path(), type.name, occurrence, field, text});
  error.clear();
  return true;
}

void SceneEdits::objectKey(const GameObject& o, const std::string& key, std::string text) {
  // The empty component name marks a key of the object itself. An object outside any scene records
  // nothing.
  if (const Scene* s = o.scene()) keep(*s, {o.path(), "", 0, key, std::move(text)});
}

bool SceneEdits::save(const Content& content, Diagnostics& diags, std::vector<std::filesystem::path>* written) {
  bool ok = true;
  std::vector<Kept> kept;
  // Each pass removes at least the front edit, so the loop ends. Failed groups wait in kept, since
  // putting them back into pending_ here would repeat them forever.
  while (!pending_.empty()) {
    // The edits of one scene, in the order they were made.
    const std::string scene = pending_.front().scene;
    const int index = pending_.front().index;
    std::vector<SceneEdit> edits;
    std::vector<Kept> mine;
    for (auto it = pending_.begin(); it != pending_.end();)
      if (it->scene == scene && it->index == index) {
        // Copied first because mine takes over the original, which is needed again if the save
        // fails.
        edits.push_back(it->edit);
        mine.push_back(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    // The index must be in range and still carry the same name, or the edits would land in another
    // scene's file.
    const bool known = index >= 0 && index < static_cast<int>(content.scenes().size()) &&
                       content.scenes()[static_cast<size_t>(index)] == scene;
    if (!known) diags.push_back({"", 0, 0, "the scene '" + scene + "' has no file in the build manifest to save into"});
    const std::filesystem::path file = known ? content.sceneFile(index) : std::filesystem::path();
    if (known && saveSceneEdits(file, edits, diags)) {
      if (written) written->push_back(file);
      continue;
    }
    ok = false;
    for (Kept& k : mine) kept.push_back(std::move(k));
  }
  // The failed edits become pending again, so a later save() can retry them.
  pending_ = std::move(kept);
  return ok;
}

}  // namespace dread
