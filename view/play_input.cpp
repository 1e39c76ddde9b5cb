#include "view/play_input.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "playtest/steps.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread::view {

namespace {
// A number in its shortest form that reads back as the same float.
std::string number(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
// {ACTION: VALUE, more...}, VALUE already written as YAML.
std::string step(const char* action, const std::string& value, const std::string& more = "") {
  return std::string("{") + action + ": " + value + more + "}";
}
std::string word(const std::string& text) { return values::flowText(text); }
std::string point(glm::vec2 p) { return "[" + number(p.x) + ", " + number(p.y) + "]"; }
const char* keyName(PlayKey k) {
  switch (k) {
    case PlayKey::Escape: return "Escape";
    case PlayKey::Tab: return "Tab";
    case PlayKey::M: return "M";
    case PlayKey::L: return "L";
    case PlayKey::F: return "F";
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

void PlayerInput::touch(int finger, Finger phase, glm::vec2 p) {
  p = glm::round(p);
  if (phase == Finger::Move && !fingers_.empty() && fingers_.back().finger == finger && fingers_.back().phase == Finger::Move) {
    fingers_.back().at = p;
    return;
  }
  fingers_.push_back({finger, phase, p});
}

void PlayerInput::axis(const char* name, float value, std::vector<std::string>& out) {
  auto it = sentAxes_.find(name);
  if (it != sentAxes_.end() ? it->second == value : value == 0.0f) return;
  sentAxes_[name] = value;
  out.push_back(step("axis", word(name), ", value: " + number(value)));
}

void PlayerInput::frameSteps(Runtime& rt, std::vector<std::string>& out) {
  const bool locked = !touchMode && rt.input().cursorLocked();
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
  // Dragging a scroll view moves its content as the wheel does, by the pointer's way in canvas units.
  if (leftHeld_ && !scrolling_.empty() && pointer_ != scrollFrom_) {
    GameObject* o = rt.scene() ? rt.scene()->find(scrolling_) : nullptr;
    const ScrollRect* view = o ? o->get<ScrollRect>() : nullptr;
    const Canvas* c = o ? o->getInParents<Canvas>() : nullptr;
    if (view && c && view->scrollSensitivity != 0.0f)
      wheel_ += std::round((pointer_.y - scrollFrom_.y) / c->scale() / view->scrollSensitivity * 100.0f) / 100.0f;
    scrollFrom_ = pointer_;
  }
  axis("Mouse ScrollWheel", wheel_, out);
  motion_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  if (!locked && !touchMode && (!sentPointer_ || *sentPointer_ != pointer_)) {
    out.push_back(step("pointer", point(pointer_)));
    sentPointer_ = pointer_;
  }
  for (PlayKey k : pressed_)
    if (const char* name = keyName(k)) out.push_back(step("key", word(name)));
  pressed_.clear();
  for (auto [index, down] : buttons_) {
    if (index == -1) {
      out.push_back(step(down ? "hold" : "release", "Use"));
    } else if (index == 0) {
      // With a free cursor the left button is the finger: a tap on the UI where it points, and a shot
      // only where no UI is hit (as a touch on a button never fires).
      const auto hits = down && !locked ? RaycastUI(pointer_) : std::vector<RaycastResult>{};
      if (down && hits.empty() && !firing_) out.push_back(step("hold", "Fire")), firing_ = true;
      if (!down && firing_) out.push_back(step("release", "Fire")), firing_ = false;
      if (down && !locked) {
        out.push_back(step("click", point(pointer_)));
        dragging_.clear();
        scrolling_.clear();
        scrollFrom_ = pointer_;
        for (auto& hit : hits)
          if (GameObject* o = hit.gameObject.get()) {
            // What the finger holds: the nearest slider, else the nearest scroll view, at or above the hit.
            for (GameObject* p = o; p && dragging_.empty(); p = p->parent())
              if (p->get<Slider>()) dragging_ = p->path();
            for (GameObject* p = o; p && dragging_.empty() && scrolling_.empty(); p = p->parent())
              if (p->get<ScrollRect>()) scrolling_ = p->path();
            break;
          }
        sentSlider_.reset();
      }
      leftHeld_ = down;
      if (!down) dragging_.clear(), scrolling_.clear();
    }
  }
  buttons_.clear();
  if (leftHeld_ && !dragging_.empty()) drag(rt, out);
  for (const FingerEvent& f : fingers_) {
    static const char* const kPhase[] = {"down", "move", "up"};
    out.push_back(step("touch", kPhase[static_cast<int>(f.phase)],
                       ", point: " + point(f.at) + ", finger: " + std::to_string(f.finger)));
  }
  fingers_.clear();
}

void PlayerInput::drag(Runtime& rt, std::vector<std::string>& out) {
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
  out.push_back(step("call", word(dragging_), ", op: Slider.SetValue, arg: " + number(v)));
}

}  // namespace dread::view
