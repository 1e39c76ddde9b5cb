#include "view/play_input.hpp"

#include <algorithm>
#include <cmath>

#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread::view {

namespace {
YAML::Node step(const char* action, const YAML::Node& value) {
  YAML::Node n(YAML::NodeType::Map);
  n[action] = value;
  return n;
}
YAML::Node point(glm::vec2 p) {
  YAML::Node n(YAML::NodeType::Sequence);
  n.SetStyle(YAML::EmitterStyle::Flow);
  n.push_back(p.x);
  n.push_back(p.y);
  return n;
}
const char* keyName(PlayKey k) {
  switch (k) {
    case PlayKey::Escape: return "Escape";
    case PlayKey::Tab: return "Tab";
    case PlayKey::M: return "M";
    case PlayKey::L: return "L";
    default: return nullptr;
  }
}
}  // namespace

void PlayerInput::key(PlayKey k, bool down) {
  const bool was = held_[k];
  held_[k] = down;
  if (down && !was) pressed_.push_back(k);
  if (k == PlayKey::E && down != was) buttons_.push_back({-1, down});  // "Use" follows E as it goes
}

void PlayerInput::mouseMotion(glm::vec2 d) { motion_ += d; }
void PlayerInput::pointer(glm::vec2 p) { pointer_ = glm::round(p); }
void PlayerInput::button(int index, bool down) { buttons_.push_back({index, down}); }
void PlayerInput::wheel(float amount) { wheel_ += amount; }

void PlayerInput::axis(const char* name, float value, std::vector<YAML::Node>& out) {
  auto it = sentAxes_.find(name);
  if (it != sentAxes_.end() ? it->second == value : value == 0.0f) return;
  sentAxes_[name] = value;
  YAML::Node n = step("axis", YAML::Node(name));
  n["value"] = value;
  out.push_back(n);
}

void PlayerInput::frameSteps(Runtime& rt, std::vector<YAML::Node>& out) {
  const bool locked = rt.input().cursorLocked();
  auto held = [this](PlayKey a, PlayKey b) { return held_[a] || held_[b]; };
  axis("Horizontal", static_cast<float>(held(PlayKey::D, PlayKey::Right)) - static_cast<float>(held(PlayKey::A, PlayKey::Left)), out);
  axis("Vertical", static_cast<float>(held(PlayKey::W, PlayKey::Up)) - static_cast<float>(held(PlayKey::S, PlayKey::Down)), out);
  // Looking around while the game holds the cursor, or while the right button is held (the game may leave
  // it free); whole hundredths, so the file reads well.
  for (auto [index, down] : buttons_)
    if (index == 1) rightHeld_ = down;
  const glm::vec2 look = locked || rightHeld_ ? glm::round(motion_ * mouseSensitivity * 100.0f) / 100.0f : glm::vec2(0.0f);
  axis("Mouse X", look.x, out);
  axis("Mouse Y", -look.y, out);
  axis("Mouse ScrollWheel", wheel_, out);
  motion_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  if (!locked && (!sentPointer_ || *sentPointer_ != pointer_)) {
    out.push_back(step("pointer", point(pointer_)));
    sentPointer_ = pointer_;
  }
  for (PlayKey k : pressed_)
    if (const char* name = keyName(k)) out.push_back(step("key", YAML::Node(name)));
  pressed_.clear();
  for (auto [index, down] : buttons_) {
    if (index == -1) {
      out.push_back(step(down ? "hold" : "release", YAML::Node("Use")));
    } else if (index == 0) {
      out.push_back(step(down ? "hold" : "release", YAML::Node("Fire")));
      // With a free cursor the left button is the finger: a tap on the UI where it points.
      if (down && !locked) {
        out.push_back(step("click", point(pointer_)));
        dragging_.clear();
        for (auto& hit : RaycastUI(pointer_))
          if (GameObject* o = hit.gameObject.get()) {
            for (GameObject* p = o; p; p = p->parent())
              if (p->get<Slider>()) {
                dragging_ = p->path();
                break;
              }
            break;
          }
        sentSlider_.reset();
      }
      leftHeld_ = down;
      if (!down) dragging_.clear();
    }
  }
  buttons_.clear();
  if (leftHeld_ && !dragging_.empty()) drag(rt, out);
}

void PlayerInput::drag(Runtime& rt, std::vector<YAML::Node>& out) {
  GameObject* o = rt.scene() ? rt.scene()->find(dragging_) : nullptr;
  Slider* s = o ? o->get<Slider>() : nullptr;
  RectTransform* t = o ? o->get<RectTransform>() : nullptr;
  Canvas* c = o ? o->getInParents<Canvas>() : nullptr;
  Rect r;
  if (!s || !t || !c || !t->canvasRect(r) || r.width <= 0) return;
  // The handle follows the pointer along the slider's width.
  const float f = std::clamp((pointer_.x / c->scale() - r.x) / r.width, 0.0f, 1.0f);
  float v = s->minValue + f * (s->maxValue - s->minValue);
  v = std::round(v * 1000.0f) / 1000.0f;
  if (sentSlider_ && *sentSlider_ == v) return;
  sentSlider_ = v;
  YAML::Node n = step("call", YAML::Node(dragging_));
  n["op"] = "Slider.SetValue";
  n["arg"] = v;
  out.push_back(n);
}

}  // namespace dread::view
