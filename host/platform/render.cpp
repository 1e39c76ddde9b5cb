/*
 * Implements shaders, materials and the renderers that hold them, registers the fields of
 * renderers, lights and scene settings, and reads shaders and materials from YAML. Data enters by
 * two paths: the section readers build assets and hand them to the content's asset store, while
 * Create and Instance make materials at run time that the current scene owns. A renderer holds
 * plain pointers to either kind and decides in slot 0 whether it draws with a shared material or
 * with one of its own. Replacing a renderer's material through a setter is also reported to the
 * run's timeline. Materials refer to shaders and textures by pointer, so those must be in the
 * store before the materials that name them are read.
 */
#include "host/platform/render.hpp"

#include <algorithm>


#include "host/files/content.hpp"
#include "host/core/family.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

// Exact, case-sensitive search: "_color" does not match "_Color".
bool Shader::declares(const std::string& property) const {
  return std::find(properties.begin(), properties.end(), property) != properties.end();
}

// Built once at the first call and kept for the rest of the program, so the pointer may be stored
// freely. It is handed out directly and not added to the asset store here.
const Shader* Shader::standard() {
  static const Shader s = [] {
    Shader x;
    x.name = "Standard";
    x.properties = {"_Color", "_MainTex", "_Glossiness", "_Metallic", "_BumpMap", "_EmissionColor"};
    return x;
  }();
  return &s;
}

// A null shader becomes the standard one, so only a default-constructed material has no shader.
Material::Material(const Shader* s) : shader_(s ? s : Shader::standard()) {}

Material* Material::Create(const Shader* shader) {
  auto m = std::make_unique<Material>(shader);
  // Reads the name through the new material, not the argument, because the argument may be null:
  // Create(nullptr) gives a material named "Standard".
  m->name = m->shader_->name;
  return static_cast<Material*>(&keepWithScene(std::move(m)));
}

Material* Material::Instance(const Material& original) {
  // Copies the shader pointer and the three property maps. Textures are held by pointer, so both
  // materials refer to the same ones.
  auto m = std::make_unique<Material>(original);
  m->name = original.name + " (Instance)";
  return static_cast<Material*>(&keepWithScene(std::move(m)));
}

// Asks the shader, not the stored values: a float set under an undeclared name can be read back
// with GetFloat while this still returns false.
bool Material::HasProperty(const std::string& n) const { return shader_ && shader_->declares(n); }

float Material::GetFloat(const std::string& n) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? 0.0f : it->second;
}
// An unset colour is zero in alpha as well, unlike a colour read from YAML with three numbers,
// whose alpha is 1.
glm::vec4 Material::GetColor(const std::string& n) const {
  auto it = colors_.find(n);
  return it == colors_.end() ? glm::vec4(0.0f) : it->second;
}
// Null means either that nothing was set under the name or that null itself was set.
const Texture2D* Material::GetTexture(const std::string& n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? nullptr : it->second;
}

// ---- renderers ------------------------------------------------------------------

namespace {
void reportMaterial(Renderer& r, const Material* m) {
  RunContext* rt = RunContext::currentOrNull();
  // Stays silent without a run, with the timeline off, or while the object's scene is missing or
  // not live. A null material is still reported, as "(none)" with a null value.
  if (rt && rt->timeline.enabled() && r.gameObject().scene() && r.gameObject().scene()->live())
    rt->timeline.emit("render", r.gameObject().path(), "material " + (m ? m->name : std::string("(none)")),
                      m ? nlohmann::json(m->name) : nlohmann::json());
}
}  // namespace

// own_ stays null in the copy. If the source had its own material, that one arrives in slot 0 as
// the copy's shared material, and the copy's first material() call instances it again: "Wood
// (Instance)" becomes "Wood (Instance) (Instance)".
Renderer::Renderer(const Renderer& o)
    : Behaviour(o), materials(o.materials), castShadows(o.castShadows), mesh(o.mesh) {}

void Renderer::setSharedMaterial(Material* m) {
  if (materials.empty()) materials.push_back(m);
  else materials[0] = m;
  // Forgetting the own copy makes the next material() call instance m, even when m is the very
  // material this renderer owned before.
  own_ = nullptr;
  reportMaterial(*this, m);
}

Material* Renderer::material() {
  // The own copy counts only while it is still in slot 0. If materials was edited directly, own_
  // is stale and a new copy is made from what the slot holds now.
  if (hasOwnMaterial()) return own_;
  Material* shared = sharedMaterial();
  if (!shared) return nullptr;
  own_ = Material::Instance(*shared);
  // Slot 0 exists here, since a non-null shared material came from it. From now on
  // sharedMaterial() returns the own copy too.
  materials[0] = own_;
  return own_;
}

void Renderer::setMaterial(Material* m) {
  if (materials.empty()) materials.push_back(m);
  else materials[0] = m;
  // Adopts m without copying it, so material() returns m itself and edits show in every renderer
  // holding it. With null, the slot is empty and material() returns null.
  own_ = m;
  reportMaterial(*this, m);
}

namespace {
// The primitives a mesh renderer names (compared ignoring case, by the viewers).
constexpr const char* kMeshes[] = {"Cube", "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
}  // namespace

DREAD_REGISTER(MeshRenderer) {
  r.field(DREAD_NAMED(MeshRenderer, materials).help("the materials it draws with, by name from assets.yaml; the first is the main one"))
      .field(DREAD_NAMED(MeshRenderer, castShadows).help("whether the mesh casts shadows"))
      .field(DREAD_NAMED(MeshRenderer, mesh).help("the primitive drawn; empty: taken from the object's name, else its collider's shape").oneOf(kMeshes))
      .field(DREAD_NAMED(MeshRenderer, model).help("a glTF model of assets.yaml, drawn in place of the primitive"));
}
DREAD_DESCRIBE(MeshRenderer, "Draws a primitive mesh of its object with its materials.")
DREAD_REGISTER(SkinnedMeshRenderer) {
  // Registers the bounds box in place of the mesh and model fields that this type inherits.
  r.field(DREAD_NAMED(SkinnedMeshRenderer, materials).help("the materials it draws with, by name from assets.yaml"))
      .field(DREAD_NAMED(SkinnedMeshRenderer, castShadows).help("whether the mesh casts shadows"))
      .field(DREAD_NAMED(SkinnedMeshRenderer, boundsCenter).help("centre of the character's bounds box in the object's space, in units"))
      .field(DREAD_NAMED(SkinnedMeshRenderer, boundsSize).help("size of the bounds box drawn for the character, in units"));
}
DREAD_DESCRIBE(SkinnedMeshRenderer, "Draws a character's skinned mesh (as its bounds box) with its materials.")
template <>
struct EnumNames<LightType> {
  static constexpr std::pair<const char*, LightType> values[] = {
      {"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point}};
};

DREAD_REGISTER(Light) {
  r.field(DREAD_NAMED(Self, type).help("Point, Spot (a cone along its forward axis) or Directional"))
      .field(DREAD_NAMED(Self, intensity).help("brightness multiplier (1 is the colour at full strength)"))
      .field(DREAD_NAMED(Self, range).help("distance in metres that a spot or point light reaches"))
      .field(DREAD_NAMED(Self, color).help("colour [r, g, b] or [r, g, b, a], each 0..1"))
      .field(DREAD_NAMED(Self, spotAngle).help("width of a spot light's cone, in degrees across"))
      .field(DREAD_NAMED(Self, shadows).help("whether a viewer casts shadows from it (directional and spot lights)"));
}
DREAD_DESCRIBE(Light, "A directional, point or spot light with colour, intensity, range, spot angle (degrees across) and shadows.")
DREAD_REGISTER(RenderSettings) {
  r.field(DREAD_NAMED(Self, ambientLight).help("light that reaches every surface from no direction [r, g, b, a], each 0..1; near black for a dark room"))
      .field(DREAD_NAMED(Self, fog).help("whether distance fog is drawn"))
      .field(DREAD_NAMED(Self, fogColor).help("colour that far surfaces fade to [r, g, b, a], each 0..1"))
      .field(DREAD_NAMED(Self, fogStartDistance).help("distance from the camera where the fog begins, in units"))
      .field(DREAD_NAMED(Self, fogEndDistance).help("distance from the camera where the fog hides everything, in units"))
      .field(DREAD_NAMED(Self, exposure).help("multiplier of the lit picture's brightness; 1: as lit"));
}
DREAD_DESCRIBE(RenderSettings, "How the scene is lit as a whole: ambient light, distance fog (start and end in metres) and exposure.")

// ---- assets ---------------------------------------------------------------------

namespace {

void readShaders(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  if (!n.IsMap()) {
    diags.push_back(diagAt(file, n.Mark(), "shaders expects a map of shader names to their property names"));
    return;
  }
  for (auto kv : n) {
    auto s = std::make_unique<Shader>();
    s->name = kv.first.Scalar();
    // Accepts both "Name: [_A, _B]" and "Name: {properties: [_A, _B]}". A missing or null list is
    // allowed and gives a shader that declares nothing.
    yaml::Node props = kv.second.IsMap() ? kv.second["properties"] : kv.second;
    if (props && !props.IsNull()) {
      if (!props.IsSequence()) {
        diags.push_back(diagAt(file, props.Mark(), "shader '" + s->name + "' expects a list of property names"));
        // Drops this shader only; the remaining entries are still read.
        continue;
      }
      for (auto p : props) s->properties.push_back(p.Scalar());
    }
    c.assets().add(std::move(s));
  }
}

void readMaterials(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  if (!n.IsMap()) {
    diags.push_back(diagAt(file, n.Mark(), "materials expects a map of material names to {shader, color, mainTexture, floats, colors, textures}"));
    return;
  }
  auto colour = [](const yaml::Node& v, glm::vec4& out) {
    if (!v.IsSequence() || (v.size() != 3 && v.size() != 4)) return false;
    // Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). The output is written only after
    // every number has been read, so a failed read leaves it untouched.
    glm::vec4 rgba(1.0f);
    for (size_t i = 0; i < v.size(); ++i)
      if (!v[i].read(rgba[static_cast<int>(i)])) return false;
    out = rgba;
    return true;
  };
  for (auto kv : n) {
    const std::string name = kv.first.Scalar();
    const yaml::Node& v = kv.second;
    if (!v.IsMap()) {
      diags.push_back(diagAt(file, v.Mark(), "material '" + name + "' expects a map: {shader, color, mainTexture, floats, colors, textures}"));
      continue;
    }
    const Shader* shader = Shader::standard();
    if (yaml::Node s = v["shader"]) {
      // A shader that is named must be found in the store; the standard one stands in only when
      // the key is absent.
      shader = s.IsScalar() ? c.assets().find<Shader>(s.Scalar()) : nullptr;
      if (!shader) {
        diags.push_back(diagAt(file, s.Mark(), "material '" + name + "': no shader named '" + (s.IsScalar() ? s.Scalar() : "") + "'" +
                                                   (s.IsScalar() ? didYouMean(s.Scalar(), c.assets().names<Shader>()) : "")));
        continue;
      }
    }
    auto m = std::make_unique<Material>(shader);
    m->name = name;
    // Cleared by an error in any key, while the loop goes on so that one load reports the other
    // mistakes too. The material is added only if this is still true at the end.
    bool ok = true;
    // Reports a failed lookup and clears ok itself, so callers just skip the null result.
    auto texture = [&](const yaml::Node& t) -> const Texture2D* {
      const Texture2D* tex = t.IsScalar() ? c.assets().find<Texture2D>(t.Scalar()) : nullptr;
      if (!tex) {
        diags.push_back(diagAt(file, t.Mark(), "material '" + name + "': no texture named '" + (t.IsScalar() ? t.Scalar() : "") + "'" +
                                                   (t.IsScalar() ? didYouMean(t.Scalar(), c.assets().names<Texture2D>()) : "")));
        ok = false;
      }
      return tex;
    };
    for (auto f : v) {
      const std::string key = f.first.Scalar();
      const yaml::Node& val = f.second;
      glm::vec4 col;
      // Already resolved above; without this skip it would be reported as an unknown key.
      if (key == "shader") continue;
      if (key == "color") {
        if (colour(val, col)) m->setColor(col);
        else ok = false, diags.push_back(diagAt(file, val.Mark(), "material '" + name + "': color expects [r, g, b, a]"));
      } else if (key == "mainTexture") {
        if (const Texture2D* t = texture(val)) m->setMainTexture(t);
      } else if ((key == "floats" || key == "colors" || key == "textures") && val.IsMap()) {
        // "color" and a "_Color" entry under "colors" write the same property, so the one read
        // later wins. "mainTexture" and "_MainTex" behave alike.
        for (auto p : val) {
          const std::string prop = p.first.Scalar();
          if (key == "floats") {
            if (float number = 0; p.second.read(number)) {
              m->SetFloat(prop, number);
            } else {
              ok = false;
              diags.push_back(diagAt(file, p.second.Mark(), "material '" + name + "': " + prop + " expects a number"));
            }
          } else if (key == "colors") {
            if (colour(p.second, col)) m->SetColor(prop, col);
            else ok = false, diags.push_back(diagAt(file, p.second.Mark(), "material '" + name + "': " + prop + " expects [r, g, b, a]"));
          } else if (const Texture2D* t = texture(p.second)) {
            m->SetTexture(prop, t);
          }
        }
      } else {
        ok = false;
        diags.push_back(diagAt(file, f.first.Mark(),
                               "material '" + name + "': " +
                                   unknownName("key", key, {"shader", "color", "mainTexture", "floats", "colors", "textures"}, "keys")));
      }
    }
    if (ok) c.assets().add(std::move(m));
  }
}

// Initialising this constant registers both readers during static initialisation; the comma
// expression drops their results and yields true. Materials look up shaders while they are read,
// so shaders have to come first.
[[maybe_unused]] const bool kRenderSections =
    (registerAssetSection("shaders", readShaders, 1), registerAssetSection("materials", readMaterials, 2), true);

}  // namespace

}  // namespace dread
