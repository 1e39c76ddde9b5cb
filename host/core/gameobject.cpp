/*
 * Keeps the object tree consistent as it changes: tags are interned to integers, activation
 * spreads from parent to children, and world poses are worked out on demand by walking up the
 * parents. The scene's tag index and moved list are updated within the call that changes the
 * object. An object without a scene touches neither.
 */
#include "host/core/gameobject.hpp"

#include <algorithm>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {
// names is indexed by TagId and ids maps back. Seeding both with Untagged at position 0 makes
// kUntagged valid from the start.
struct Tags {
  std::vector<std::string> names{"Untagged"};
  std::unordered_map<std::string, TagId> ids{{"Untagged", kUntagged}};
};
Tags& tags() {
  static Tags t;
  return t;
}
}  // namespace

// Ids follow the order of first use, so the first new tag gets 1. They hold for this process only.
TagId internTag(std::string_view tag) {
  auto& t = tags();
  std::string key(tag);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return it->second;
  TagId id = static_cast<TagId>(t.names.size());
  t.names.push_back(key);
  t.ids.emplace(std::move(key), id);
  return id;
}

// An unknown id reads as Untagged. The reference points into the names vector, so interning a new
// tag may invalidate it.
const std::string& tagName(TagId id) {
  auto& t = tags();
  return id < t.names.size() ? t.names[id] : t.names[0];
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() {
  // Without this the scene's moved list would keep a pointer to a dead object.
  if (movedSlot_ != kNotMoved && scene_) scene_->unlistMoved(*this);
}

void GameObject::noteMoved() {
  if (!scene_ || template_) return;
  // Taken before the push, so the slot equals the index the object is about to get.
  movedSlot_ = static_cast<uint32_t>(scene_->moved_.size());
  scene_->moved_.push_back(this);
}

std::string GameObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

void GameObject::setTag(std::string_view t) {
  TagId id = internTag(t);
  if (id == tag_) return;
  const bool listed = activeInHierarchy_;  // only active objects are in the index
  // indexTag is given only the object, so the old entry must go before tag_ changes.
  if (listed && scene_) scene_->indexTag(*this, false);
  tag_ = id;
  if (listed && scene_) scene_->indexTag(*this, true);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Outside a live scene only the flag is stored; refreshActive reads it later.
  if (!scene_ || !scene_->live() || template_) return;
  RunContext* r = RunContext::currentOrNull();
  if (r && r->timeline.enabled()) r->timeline.emit("active", path(), active ? "true" : "false", active);
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Stops when the result is unchanged, since the children depend only on that result. The child
// loop counts by index because hooks may add children while it runs.
void GameObject::refreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && scene_ && scene_->live() && !template_ && !destroyRequested_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  scene_->indexTag(*this, now);
  RunContext* r = RunContext::currentOrNull();
  if (now) {
    if (r) r->objectActivated(*this);
  } else {
    if (r) r->objectDeactivated(*this);
  }
  // Children see the state as it stands after this object's hooks ran.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

GameObject* GameObject::child(std::string_view n) const {
  for (auto& c : children_)
    if (c->name_ == n) return c.get();
  return nullptr;
}

// For "door/knob" the first pass steps to child door and leaves "knob", the second steps to knob.
// An empty path gives this object, a missing part null.
GameObject* GameObject::find(std::string_view relPath) const {
  const GameObject* o = this;
  while (!relPath.empty() && o) {
    size_t slash = relPath.find('/');
    std::string_view part = relPath.substr(0, slash);
    o = o->child(part);
    relPath = slash == std::string_view::npos ? std::string_view{} : relPath.substr(slash + 1);
  }
  return const_cast<GameObject*>(o);
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
  if (newParent == parent_ || newParent == this || !scene_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the detach, while the old parent still defines the world pose.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  std::unique_ptr<GameObject> self = scene_->detach(*this);
  parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    scene_->roots_.push_back(std::move(self));
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
    glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
    // Divides by the parent's size, then restores its sign: world scale 2 under parent scale -4
    // gives 2 / 4 * -1 = -0.5. The tiny constants keep a zero parent scale from dividing by zero
    // or yielding sign 0.
    localScale_ = worldScale / glm::max(glm::abs(ps), glm::vec3(1e-12f)) * glm::sign(ps + glm::vec3(1e-30f));
  }
  moved();
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

glm::mat4 GameObject::localToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

glm::vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  // An object's own rotation and scale don't move its origin, so the parent's matrix is enough.
  return glm::vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f));
}

glm::quat GameObject::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void GameObject::setPosition(glm::vec3 world) {
  localPosition_ = parent_ ? glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f)) : world;
  moved();
}

void GameObject::setRotation(glm::quat world) {
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  moved();
}

glm::vec3 GameObject::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

// Matches the exact registered type by address, whereas get<T>() also accepts derived classes.
Behaviour* GameObject::getByType(const TypeInfo& type) const {
  for (auto& c : components_)
    if (&c->type() == &type) return c.get();
  return nullptr;
}

Behaviour& GameObject::addComponent(std::unique_ptr<Behaviour> c) {
  Behaviour& b = *c;
  b.gameObject_ = this;
  // The type must be known before stampFields, which reads the field list through it.
  if (!b.type_) b.type_ = &Registry::get().forObject(b);
  Registry::stampFields(b);
  components_.push_back(std::move(c));
  if (activeInHierarchy_)
    if (RunContext* r = RunContext::currentOrNull()) r->componentAdded(b);
  return b;
}

void GameObject::attach(Scene* s, bool isTemplate) {
  scene_ = s;
  template_ = isTemplate;
  for (auto& c : children_) c->attach(s, isTemplate);
}

}  // namespace dread
