/*
 * Builds and owns the object trees of a scene, roots and templates apart, and finds objects by
 * path, name or tag. Beside the owning lists it keeps plain pointers by tag and by movement. Each
 * object stores its own slot there, so leaving such a list is a swap with the last entry, not a
 * search.
 */
#include "host/core/scene.hpp"

namespace dread {

Scene::Scene(std::string name, int buildIndex)
    : name_(std::move(name)), buildIndex_(buildIndex) {}

// Members die in reverse order of declaration, so without this clearing physics_ and resources_
// would go before the objects.
Scene::~Scene() {
  // Components may still talk to the physics world while they are torn down.
  roots_.clear();
  templates_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  auto o = std::make_unique<GameObject>(std::move(name));
  GameObject& ref = *o;
  ref.scene_ = this;
  ref.parent_ = parent;
  ref.template_ = parent ? parent->template_ : false;
  if (parent)
    parent->children_.push_back(std::move(o));
  else
    roots_.push_back(std::move(o));
  if (live_ && !ref.template_) ref.refreshActive(parent ? parent->activeInHierarchy() : true);
  return ref;
}

GameObject& Scene::createTemplate(std::string name) {
  auto o = std::make_unique<GameObject>(std::move(name));
  GameObject& ref = *o;
  ref.scene_ = this;
  ref.template_ = true;
  templates_.push_back(std::move(o));
  return ref;
}

GameObject* Scene::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  // Roots may share a name: for "A/B", a first A without B does not end the search.
  for (auto& r : roots_)
    if (r->name() == head) {
      if (slash == std::string_view::npos) return r.get();
      if (GameObject* o = r->find(path.substr(slash + 1))) return o;
    }
  return nullptr;
}

GameObject* Scene::findTemplate(std::string_view name) const {
  for (auto& t : templates_)
    if (t->name() == name) return t.get();
  return nullptr;
}

const std::vector<GameObject*>& Scene::noObjects() {
  static const std::vector<GameObject*> none;
  return none;
}

GameObject* Scene::findFirstWithTag(TagId tag) const {
  auto& v = findWithTag(tag);
  return v.empty() ? nullptr : v.front();
}

void Scene::indexTag(GameObject& o, bool listed) {
  if (o.tag_ == kUntagged) {
    o.tagSlot_ = SIZE_MAX;
    return;
  }
  if (listed) {
    // SIZE_MAX means not listed, which makes repeated calls in either direction harmless.
    if (o.tagSlot_ != SIZE_MAX) return;
    if (byTag_.size() <= o.tag_) byTag_.resize(o.tag_ + 1);
    o.tagSlot_ = byTag_[o.tag_].size();
    byTag_[o.tag_].push_back(&o);
  } else {
    if (o.tagSlot_ == SIZE_MAX) return;
    auto& v = byTag_[o.tag_];
    // Removing a from {a, b, c} gives {c, b}, so list order is not kept. If o is itself last,
    // these lines rewrite its own slot, hence the reset to SIZE_MAX comes after them.
    v[o.tagSlot_] = v.back();
    v[o.tagSlot_]->tagSlot_ = o.tagSlot_;
    v.pop_back();
    o.tagSlot_ = SIZE_MAX;
  }
}

void Scene::unlistMoved(GameObject& o) {
  const uint32_t slot = o.movedSlot_;
  o.movedSlot_ = GameObject::kNotMoved;
  if (slot >= moved_.size() || moved_[slot] != &o) return;
  moved_[slot] = moved_.back();
  moved_[slot]->movedSlot_ = slot;
  moved_.pop_back();
}

// Hands ownership to the caller and keeps the order of the remaining siblings; null when o is not
// in its list.
std::unique_ptr<GameObject> Scene::detach(GameObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : (o.template_ && !o.parent_ ? templates_ : roots_);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &o) {
      std::unique_ptr<GameObject> out = std::move(*it);
      list.erase(it);
      o.parent_ = nullptr;
      return out;
    }
  return nullptr;
}

}  // namespace dread
