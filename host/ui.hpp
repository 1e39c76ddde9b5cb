#pragma once
// The user-interface layer: text labels, images, buttons and sliders.
#include <string>

#include <glm/glm.hpp>

#include "host/behaviour.hpp"
#include "host/event.hpp"

namespace dread {

class Text : public Behaviour {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string t);  // reported to the timeline when it changes

  std::string text_;
  glm::vec4 color{0.196f, 0.196f, 0.196f, 1.0f};
  int32_t fontSize = 14;
  std::string font = "Arial.ttf";
  std::string alignment = "UpperLeft";
  bool bold = false;
  bool bestFit = false;
};

class Image : public Behaviour {
 public:
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sprite;  // picture name; the rendering layer owns its meaning
};

class Button : public Behaviour {
 public:
  // What a click does: the bound operations run if the button is interactable.
  void click();
  void setInteractable(bool v);
  bool interactable = true;
  Event onClick;
};

// An event whose float listeners receive the value that raised it, unless the
// scene gave them an argument of their own.
struct ValueEvent : Event {
  void raise(float value) const;
};

class Slider : public Behaviour {
 public:
  void setValue(float v);  // clamps to min..max, raises onValueChanged on change
  float value = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  ValueEvent onValueChanged;
};

}  // namespace dread
