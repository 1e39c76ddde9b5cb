#pragma once
// Rendering stand-ins: surface programs (shaders) and the materials made of
// them, the renderers that hold materials, and lights. Nothing is drawn; what
// the game sets is kept so that scenarios and tests can read it.
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/platform/model.hpp"
#include "host/platform/texture.hpp"

namespace dread {

// A surface program: a name and the property names it declares.
struct Shader final : Asset {
  std::vector<std::string> properties;
  bool declares(const std::string& property) const;
  // The program used where a material names none: "Standard", with _Color, _MainTex.
  static const Shader* standard();
};
template <>
struct AssetKind<Shader> {
  static constexpr const char* label = "shader";
  static constexpr const char* section = "shaders";
};

// Named float, colour and texture properties of a surface program. The main
// colour and picture are the properties "_Color" and "_MainTex". Values set
// under names that the shader does not declare are kept as well (as engines do),
// and reads of unset names give 0, black or no texture.
class Material final : public Asset {
 public:
  Material() = default;
  explicit Material(const Shader* s);

  // A new material of `shader`, owned by the current scene.
  static Material* Create(const Shader* shader);
  // A copy of `original` named "NAME (Instance)", owned by the current scene.
  static Material* Instance(const Material& original);

  const Shader* shader() const { return shader_; }
  bool HasProperty(const std::string& prop) const;

  void SetFloat(const std::string& prop, float v) { floats_[prop] = v; }
  float GetFloat(const std::string& prop) const;
  void SetColor(const std::string& prop, glm::vec4 c) { colors_[prop] = c; }
  glm::vec4 GetColor(const std::string& prop) const;
  void SetTexture(const std::string& prop, const Texture2D* t) { textures_[prop] = t; }
  const Texture2D* GetTexture(const std::string& prop) const;

  glm::vec4 color() const { return GetColor("_Color"); }
  void setColor(glm::vec4 c) { SetColor("_Color", c); }
  const Texture2D* mainTexture() const { return GetTexture("_MainTex"); }
  void setMainTexture(const Texture2D* t) { SetTexture("_MainTex", t); }

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, glm::vec4>& colors() const { return colors_; }
  const std::map<std::string, const Texture2D*>& textures() const { return textures_; }

 private:
  const Shader* shader_ = nullptr;
  std::map<std::string, float> floats_;
  std::map<std::string, glm::vec4> colors_;
  std::map<std::string, const Texture2D*> textures_;
};
template <>
struct AssetKind<Material> {
  static constexpr const char* label = "material";
  static constexpr const char* section = "materials";
};

// Holds the materials an object is drawn with. `sharedMaterial` is the material
// as the scene gave it (shared with every renderer that names it);
// `material()` is this renderer's own copy, made at the first read, so that
// changing it changes this renderer alone. Setting `material` replaces the own
// copy with the given material.
class Renderer : public Behaviour {
 public:
  Renderer() = default;
  Renderer(const Renderer& o);  // a copy makes its own instance anew
  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
  void setSharedMaterial(Material* m);
  Material* material();
  void setMaterial(Material* m);
  bool hasOwnMaterial() const { return own_ != nullptr && own_ == sharedMaterial(); }

  std::vector<Material*> materials;  // slot 0 is the main one
  bool castShadows = true;
  // The primitive a viewer draws: "Cube", "Sphere", "Capsule", "Cylinder",
  // "Plane" or "Quad"; empty: the object's collider decides.
  std::string mesh;
  // A model of assets.yaml (`models:`) drawn in place of the primitive, in the object's space.
  const Model* model = nullptr;

 private:
  Material* own_ = nullptr;
};

class MeshRenderer : public Renderer {};
// A viewer draws a skinned mesh as its bounds, a box in the object's space.
class SkinnedMeshRenderer : public Renderer {
 public:
  glm::vec3 boundsCenter{0.0f, 0.9f, 0.0f};
  glm::vec3 boundsSize{0.6f, 1.8f, 0.6f};
};

enum class LightType : int32_t { Spot, Directional, Point };

// A light a viewer draws. Spot and point lights reach `range` metres; a spot
// light shines along its object's forward axis in a cone `spotAngle` degrees
// across. `shadows`: the viewer casts shadows from it (the directional light
// and spot lights). Disabled or inactive, it adds nothing.
class Light : public Behaviour {
 public:
  void setIntensity(float v) { intensity = v; }
  LightType type = LightType::Point;
  float intensity = 1.0f;
  float range = 10.0f;
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float spotAngle = 30.0f;
  bool shadows = false;
};

// How a scene is lit as a whole, on any one object of it: the ambient light
// that reaches every surface (near black for a dark room), distance fog, and
// the exposure of the picture. A scene without one is drawn as a block-out:
// a grey ambient and no fog.
class RenderSettings : public Behaviour {
 public:
  glm::vec4 ambientLight{0.05f, 0.05f, 0.06f, 1.0f};
  bool fog = false;
  glm::vec4 fogColor{0.02f, 0.02f, 0.025f, 1.0f};
  float fogStartDistance = 5.0f;
  float fogEndDistance = 30.0f;
  float exposure = 1.0f;
};

}  // namespace dread
