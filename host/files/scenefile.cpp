/*
 * Builds a live Scene from the YAML tree of a scene file in two passes. The first pass walks the
 * lists of objects and templates, creating every object and component and queuing the components
 * whose fields are written. The second pass parses those queued fields, so that a reference may
 * name an object that stands later in the file. Errors are gathered rather than stopping at the
 * first, and a load that added any diagnostic gives back null instead of a partly read scene. The
 * three loaders at the end differ only in where the tree comes from.
 */
#include "host/files/scenefile.hpp"
#include "host/core/codec.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/files/yamlfile.hpp"

namespace dread {

glm::quat eulerDegrees(glm::vec3 e);

namespace {

// A component created in the first pass whose fields wait for the second. The pointers are
// borrowed from the scene being built, so entries are of use only while that scene and the YAML
// document live.
struct PendingComponent {
  Behaviour* component;
  yaml::Node fields;
  GameObject* object;
  GameObject* templateRoot;  // null for scene objects
};

// Serves one load: readObjects for each list first, then readFields once. It holds references to
// the content and the diagnostics, which must outlive it.
class Reader {
 public:
  Reader(std::string file, const Content& content, Diagnostics& diags)
      : file_(std::move(file)), content_(content), diags_(diags) {}

  void error(const yaml::Mark& m, std::string msg) { diags_.push_back(diagAt(file_, m, std::move(msg))); }
  void error(const yaml::Node& n, std::string msg) { error(n.Mark(), std::move(msg)); }

  // True only for a list of exactly `count` readable floats. On failure `out` may be partly
  // filled, so callers use it only after true.
  bool scalarFloats(const yaml::Node& n, float* out, size_t count) {
    if (!n.IsSequence() || n.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
      if (!n[i].read(out[i])) return false;
    return true;
  }

  // Creates the objects of one list and recurses through readObject for their children. A bad
  // entry is reported and skipped, and its siblings are still read. `templates` stays true all the
  // way down a template's tree, but only its top object, which has no parent, is made with
  // createTemplate.
  void readObjects(Scene& scene, const yaml::Node& list, GameObject* parent, bool templates, GameObject* templateRoot) {
    if (!list.IsSequence()) {
      error(list, std::string(templates ? "templates" : parent ? "children" : "objects") + " expects a list of objects");
      return;
    }
    std::unordered_set<std::string_view> names;  // views of the document's names
    for (const auto& node : list) {
      if (!node.IsMap()) {
        error(node, "an object is a map with at least a name");
        continue;
      }
      yaml::Node nameNode = node["name"];
      if (!nameNode || !nameNode.IsScalar() || nameNode.Scalar().empty()) {
        error(node, "an object needs a name");
        continue;
      }
      const std::string& name = nameNode.Scalar();
      if (name.find('/') != std::string::npos) {
        error(nameNode, "object names cannot hold '/', which separates the parts of a path");
        continue;
      }
      // A duplicate is reported but still created, so that mistakes inside it show up in the same
      // load; the error already makes the load fail.
      if (!names.insert(name).second)
        error(nameNode, "two objects named '" + name + "' under the same parent; paths to them would be ambiguous");
      GameObject& o = templates && !parent ? scene.createTemplate(name) : scene.createObject(name, parent);
      // A top-level template is its own root and its descendants inherit that root; scene objects
      // keep null. Path lookup in readFields depends on it.
      GameObject* root = templates && !parent ? &o : templateRoot;
      readObject(scene, o, node, templates, root);
    }
  }

  void readObject(Scene& scene, GameObject& o, const yaml::Node& node, bool templates, GameObject* templateRoot) {
    for (auto kv : node) {
      const std::string key = kv.first.Scalar();
      const yaml::Node& v = kv.second;
      float f[3];
      // Already used by readObjects to create the object; the empty branch keeps the key from
      // being reported as unknown.
      if (key == "name") {
      } else if (key == "tag") {
        if (!v.IsScalar()) error(v, "tag expects a text");
        else o.setTag(v.Scalar());
      } else if (key == "layer") {
        // -1 stands for unreadable, so a text and a number out of range share one error: 31 is
        // accepted, 32 and -1 are not.
        int32_t layer = -1;
        if (!v.read(layer)) layer = -1;
        if (layer < 0 || layer > 31) error(v, "layer expects an integer from 0 to 31");
        else o.setLayer(layer);
      } else if (key == "active") {
        if (bool on = true; v.read(on)) o.SetActive(on);
        else error(v, "active expects true or false");
      } else if (key == "position") {
        if (!scalarFloats(v, f, 3)) error(v, "position expects [x, y, z]");
        else o.setLocalPosition({f[0], f[1], f[2]});
      } else if (key == "rotation") {
        if (!scalarFloats(v, f, 3)) error(v, "rotation expects Euler angles [x, y, z] in degrees");
        else o.setLocalRotation(eulerDegrees({f[0], f[1], f[2]}));
      } else if (key == "scale") {
        if (!scalarFloats(v, f, 3)) error(v, "scale expects [x, y, z]");
        else o.setLocalScale({f[0], f[1], f[2]});
      } else if (key == "components") {
        readComponents(o, v, templateRoot);
      } else if (key == "children") {
        readObjects(scene, v, &o, templates, templateRoot);
      } else {
        error(kv.first, unknownName("object key", key,
                                    {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
                                    "keys"));
      }
    }
  }

  void readComponents(GameObject& o, const yaml::Node& list, GameObject* templateRoot) {
    if (!list.IsSequence()) {
      error(list, "components expects a list, each entry 'Type: {fields}'");
      return;
    }
    for (const auto& entry : list) {
      yaml::Node typeNode, fields;
      if (entry.IsScalar()) {
        typeNode = entry;
      } else if (entry.IsMap() && entry.size() == 1) {
        auto kv = *entry.begin();
        typeNode = kv.first;
        fields = kv.second;
      } else {
        error(entry, "a component is written 'Type: {fields}' or just 'Type'");
        continue;
      }
      const std::string typeName = typeNode.Scalar();
      const TypeInfo* t = Registry::get().find(typeName);
      if (!t) {
        error(typeNode, unknownName("component type", typeName, Registry::get().names()));
        continue;
      }
      // An entry with nothing after its colon holds null and counts as a bare type; a scalar or a
      // list there is an error.
      if (fields && !fields.IsNull() && !fields.IsMap()) {
        error(fields, typeName + " expects a map of fields, got " + describeNode(fields));
        continue;
      }
      // The component is added at once, even when its fields must wait, so that it exists before
      // any field is parsed. One without a map of fields is never queued and stays as create()
      // made it.
      Behaviour& b = o.addComponent(t->create());
      if (fields && fields.IsMap()) pending_.push_back({&b, fields, &o, templateRoot});
    }
  }

  // Every path a reference can name, to what it names: the first root of a name whose rest
  // resolves, then the first child of each name below it (as Scene::find walks), built once per
  // load so that resolving costs no scan of the roots.
  struct PathHash {
    using is_transparent = void;
    // Together with std::equal_to<>, this lets find() take a string_view without building a
    // std::string for each lookup.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using PathIndex = std::unordered_map<std::string, GameObject*, PathHash, std::equal_to<>>;

  // `path` is one buffer shared by the whole recursion: each child appends its name and the buffer
  // is cut back to `base` afterwards. Under "Player" (base 6) the child "Eye" makes "Player/Eye",
  // then the resize restores "Player" for the next child.
  static void indexPaths(const GameObject& o, std::string& path, PathIndex& out) {
    out.emplace(path, const_cast<GameObject*>(&o));  // an earlier object of the same path stays
    const size_t base = path.size();
    std::unordered_set<std::string_view> seen;
    for (const auto& c : o.children()) {
      if (!seen.insert(c->name()).second) continue;  // a later namesake is never reached by path
      path.append("/").append(c->name());
      indexPaths(*c, path, out);
      path.resize(base);
    }
  }

  void readFields(Scene& scene) {
    PathIndex paths;
    for (const auto& r : scene.roots()) {
      std::string path = r->name();
      indexPaths(*r, path, paths);
    }
    for (auto& p : pending_) {
      // Made anew for each component, because the owner and the template root that its lookups use
      // differ from one to the next.
      LoadContext ctx;
      ctx.onError = [this](const yaml::Mark& m, const std::string& msg) { error(m, msg); };
      GameObject* troot = p.templateRoot;
      // Inside a template, its root's own name and the paths below that root win over the scene's.
      // With a template "Enemy" holding "Eye", the path "Eye" gives the template's child even if
      // the scene has a root "Eye".
      ctx.findObject = [&paths, troot](std::string_view path) -> GameObject* {
        if (troot) {
          if (path == troot->name()) return troot;
          if (GameObject* o = troot->find(path)) return o;
        }
        const auto it = paths.find(path);
        return it == paths.end() ? nullptr : it->second;
      };
      ctx.findTemplate = [&scene](std::string_view name) { return scene.findTemplate(name); };
      // Sorted because the index is unordered, which would otherwise leave the list in no fixed
      // order.
      ctx.knownPaths = [&paths] {
        std::vector<std::string> known;
        for (auto& [path, o] : paths) known.push_back(path);
        std::sort(known.begin(), known.end());
        return known;
      };
      ctx.assets = &content_.assets();
      ctx.self = p.object;
      const TypeInfo& t = p.component->type();
      // Set through the component itself rather than through the type's field table, hence read
      // apart from parseFields.
      if (yaml::Node en = p.fields["enabled"]) {
        if (bool on = true; en.read(on)) p.component->setEnabled(on);
        else error(en, t.name + ".enabled expects true or false");
      }
      parseFields(t.self(*p.component), t.fields, p.fields, ctx, t.name, "enabled");
      // Must follow parseFields, since it reads the values back from the component.
      checkExtents(t, t.self(*p.component), p.fields);
    }
  }

  // A volume of negative size has no inside: its tests would silently never hit.
  void checkExtents(const TypeInfo& t, const void* obj, const yaml::Node& fields) {
    static const std::pair<const char*, std::vector<const char*>> kExtents[] = {
        {"BoxCollider", {"size"}},
        {"SphereCollider", {"radius"}},
        {"CapsuleCollider", {"radius", "height"}},
        {"CharacterController", {"radius", "height"}},
    };
    for (const auto& [type, names] : kExtents) {
      if (t.name != type) continue;
      for (const char* name : names) {
        const yaml::Node written = fields[name];
        const FieldInfo* f = t.fields.find(name);
        // Only a field written in the file is checked, as the error points at its text.
        if (!written || !f) continue;
        // Numbers and vectors are judged alike: a size of [1, -2, 1] is refused for its one
        // negative item, while zero passes.
        const nlohmann::json v = fieldJson(*f, obj);
        bool negative = false;
        if (v.is_number()) negative = v.get<double>() < 0;
        else if (v.is_array())
          for (const auto& x : v) negative = negative || (x.is_number() && x.get<double>() < 0);
        if (negative) error(written, t.name + "." + name + " cannot be negative, got " + describeNode(written));
      }
    }
  }

  std::vector<PendingComponent> pending_;

 private:
  std::string file_;
  const Content& content_;
  Diagnostics& diags_;
};

}  // namespace

namespace {

// Runs both passes over a parsed tree. A null document gives an empty scene without error, while
// any other root that is not a map is reported.
std::unique_ptr<Scene> readScene(const yaml::Node& doc, const std::string& file, const std::string& name,
                                 int buildIndex, const Content& content, Diagnostics& diags) {
  const size_t before = diags.size();
  auto scene = std::make_unique<Scene>(name, buildIndex);
  Reader reader(file, content, diags);
  if (!doc.IsMap()) {
    if (!doc.IsNull()) reader.error(doc, "a scene file is a map with 'objects' (and optionally 'templates')");
  } else {
    for (auto kv : doc) {
      const std::string key = kv.first.Scalar();
      if (key == "objects") reader.readObjects(*scene, kv.second, nullptr, false, nullptr);
      else if (key == "templates") reader.readObjects(*scene, kv.second, nullptr, true, nullptr);
      else reader.error(kv.first, unknownName("scene key", key, {"objects", "templates"}, "keys"));
    }
  }
  // Fields come after every object and component exists, so references resolve.
  reader.readFields(*scene);
  if (diags.size() != before) {
    // Reported in file order, whichever pass found them.
    std::stable_sort(diags.begin() + static_cast<std::ptrdiff_t>(before), diags.end(), [](const Diagnostic& a, const Diagnostic& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return nullptr;
  }
  return scene;
}

}  // namespace

std::unique_ptr<Scene> loadSceneFile(const std::filesystem::path& path, const std::string& name, int buildIndex,
                                     const Content& content, Diagnostics& diags) {
  const size_t before = diags.size();
  yaml::Document doc;
  if (!loadYamlFile(content.root(), path, "the scene file", doc, diags)) return nullptr;
  auto scene = readScene(doc.root(), path.string(), name, buildIndex, content, diags);
  // Counted from before the parse, so a diagnostic added while reading the YAML also refuses the
  // scene, even if the parse returned true. The std::move is needed because the conditional would
  // otherwise copy a unique_ptr.
  return diags.size() == before ? std::move(scene) : nullptr;
}

// For a tree the caller has already parsed; its document must stay alive during the call. `file`
// only names the source in messages.
std::unique_ptr<Scene> loadSceneTree(const yaml::Node& root, const std::string& file, const std::string& name, int buildIndex,
                                     const Content& content, Diagnostics& diags) {
  const size_t before = diags.size();
  auto scene = readScene(root, file, name, buildIndex, content, diags);
  return diags.size() == before ? std::move(scene) : nullptr;
}

// For text in memory: nothing is read from disk, and `file` serves only to name the text in
// messages.
std::unique_ptr<Scene> loadSceneText(std::string_view text, const std::string& file, const std::string& name,
                                     int buildIndex, const Content& content, Diagnostics& diags) {
  const size_t before = diags.size();
  yaml::Document doc;
  if (!parseYamlText(text, file, doc, diags)) return nullptr;
  auto scene = readScene(doc.root(), file, name, buildIndex, content, diags);
  return diags.size() == before ? std::move(scene) : nullptr;
}

}  // namespace dread
