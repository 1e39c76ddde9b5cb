#pragma once
// Scene objects: a named, tagged node of the current scene with a transform,
// an activation flag, children and components (behaviours).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/handle.hpp"

namespace dread {

class Behaviour;
class Scene;
struct TypeInfo;

// Tags are interned: a tag test is an integer compare.
using TagId = uint32_t;
inline constexpr TagId kUntagged = 0;
TagId internTag(std::string_view tag);
const std::string& tagName(TagId id);

inline constexpr int kIgnoreRaycastLayer = 2;

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  std::string path() const;  // names from the scene root joined by "/"

  TagId tagId() const { return tag_; }
  const std::string& tag() const { return tagName(tag_); }
  bool compareTag(TagId t) const { return tag_ == t; }
  bool compareTag(std::string_view t) const { return tag() == t; }
  void setTag(std::string_view t);

  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  // Activation takes effect at once: hooks of the behaviours below run inside this call.
  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }

  // Hierarchy
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* child(std::string_view name) const;
  GameObject* find(std::string_view relPath) const;  // "a/b/c" below this object
  // Moves this object under `newParent` (null: to the scene root), keeping its world pose.
  void setParent(GameObject* newParent, bool keepWorldPose = true);
  Scene* scene() const { return scene_; }
  bool isTemplate() const { return template_; }
  bool destroyRequested() const { return destroyRequested_; }

  // Transform (local values relative to the parent)
  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void setLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    moved();
  }
  void setLocalRotation(glm::quat q) {
    localRotation_ = q;
    moved();
  }
  void setLocalScale(glm::vec3 s) {
    localScale_ = s;
    moved();
  }
  glm::mat4 localToWorld() const;
  glm::vec3 position() const;
  glm::quat rotation() const;
  void setPosition(glm::vec3 world);
  void setRotation(glm::quat world);
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 lossyScale() const;
  void translate(glm::vec3 d) {
    localPosition_ += d;
    moved();
  }
  // Whether this object's transform or parent changed since the scene last took the list of
  // moved objects (which the physics step does); what lies below it moved with it.
  bool hasMoved() const { return movedSlot_ != kNotMoved; }

  // Components
  const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }
  template <class T>
  T* get() const;  // first component of type T (or derived), else null
  template <class T>
  std::vector<T*> getAll() const;
  template <class T>
  T* getInChildren(bool includeInactive = false) const;  // depth first, self first
  template <class T>
  void getAllInChildren(std::vector<T*>& out, bool includeInactive = true) const;
  template <class T>
  T* getInParents() const;
  Behaviour* getByType(const TypeInfo& type) const;
  Behaviour& addComponent(std::unique_ptr<Behaviour> c);  // runs its awake/enable when active
  template <class T>
  T& add();

 private:
  friend class Scene;
  friend class Runtime;
  void refreshActive(bool parentActive);
  static constexpr uint32_t kNotMoved = UINT32_MAX;
  void moved() {
    if (movedSlot_ == kNotMoved) noteMoved();
  }
  void noteMoved();
  void attach(Scene* s, bool isTemplate);

  std::string name_;
  TagId tag_ = kUntagged;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true when attached to a live scene
  bool template_ = false;
  bool destroyRequested_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Behaviour>> components_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  size_t tagSlot_ = SIZE_MAX;  // position in the scene's tag index while listed
  uint32_t movedSlot_ = kNotMoved;  // position in the scene's list of moved objects while listed
};

}  // namespace dread

#include "host/core/behaviour.hpp"

namespace dread {

template <class T>
T* GameObject::get() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::getAll() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}
template <class T>
T* GameObject::getInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
  if (T* t = get<T>()) return t;
  for (auto& ch : children_)
    if (T* t = ch->getInChildren<T>(includeInactive)) return t;
  return nullptr;
}
template <class T>
void GameObject::getAllInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (auto& ch : children_) ch->getAllInChildren<T>(out, includeInactive);
}
template <class T>
T* GameObject::getInParents() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->get<T>()) return t;
  return nullptr;
}
template <class T>
T& GameObject::add() {
  return static_cast<T&>(addComponent(std::make_unique<T>()));
}

}  // namespace dread
