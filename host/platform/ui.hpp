#pragma once
// The user-interface layer: canvases of a set screen size, rectangles with
// anchors, pivot, position and size, text labels, images, buttons, sliders,
// scroll views with scrollbars, and the ray cast at a screen point that finds
// what a tap would touch. Nothing is drawn; drawing order decides what is on
// top: later siblings and children are drawn over earlier ones.
//
// Screen points are pixels from the lower-left corner, as the input layer's
// pointer gives them. Canvas units are screen pixels divided by the canvas's
// scale factor.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/event.hpp"
#include "host/platform/texture.hpp"

namespace dread {

class GameObject;
template <class E>
struct EnumNames;  // scene-file names of an enumeration (host/core/codec.hpp)

// A font by name ("Arial.ttf"); `file` is the font file the content ships for
// it, when assets.yaml names one (`fonts: {Arial.ttf: fonts/DejaVuSans.ttf}`).
struct Font final : Asset {
  std::filesystem::path file;
};
template <>
struct AssetKind<Font> {
  static constexpr const char* label = "font";
  static constexpr const char* section = "fonts";
};

// How a canvas laid out for one screen (its `screenSize`) scales on another.
enum class ScreenMatchMode : int32_t {
  Expand,              // the whole layout fits: the smaller of the two ratios
  Shrink,              // the layout fills the screen: the larger ratio
  MatchWidthOrHeight,  // between the width's ratio (0) and the height's (1), geometrically
  ConstantPixelSize,   // no scaling beyond `scaleFactor`
};
template <>
struct EnumNames<ScreenMatchMode> {
  static constexpr std::pair<const char*, ScreenMatchMode> values[] = {
      {"Expand", ScreenMatchMode::Expand},
      {"Shrink", ScreenMatchMode::Shrink},
      {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
      {"ConstantPixelSize", ScreenMatchMode::ConstantPixelSize}};
};

// The root of a user interface: a rectangle the size of the screen. A canvas
// is laid out for `screenSize` (its reference resolution); on a run whose
// screen is another size it lies on that screen, scaled by `screenMatchMode`.
class Canvas : public Behaviour {
 public:
  Rect rect() const {
    const glm::vec2 s = pixelSize() / scale();
    return {0.0f, 0.0f, s.x, s.y};
  }
  glm::vec2 pixelSize() const;  // the screen it lies on: the run's, else `screenSize`
  float scale() const;          // pixels per canvas unit
  glm::vec2 screenSize{1920.0f, 1080.0f};  // pixels
  float scaleFactor = 1.0f;                // pixels per canvas unit on its own screen
  int32_t sortingOrder = 0;                // higher canvases are on top
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0.0f;
};

// Lays its rectangle over the screen's safe area (what a notch or round corners
// leave), so the UI below it stays clear of them.
class SafeArea : public Behaviour {
 public:
  void onEnable() override;
  void lateUpdate() override;  // follows a screen that changes
};

// Placement of a UI object inside its parent's rectangle. The anchors are
// fractions (0..1) of the parent's rectangle; the pivot a fraction of this one.
// With equal anchors, `anchoredPosition` is the pivot's offset from the anchor
// and `sizeDelta` the size; with spread anchors `sizeDelta` is added to the
// anchors' span.
class RectTransform : public Behaviour {
 public:
  // The rectangle relative to the pivot (x, y of its lower-left corner): what
  // engines call the rect of a rect transform.
  Rect rect() const;
  // The rectangle in its canvas's units, from the canvas's lower-left corner.
  // False when the object is under no canvas.
  bool canvasRect(Rect& out) const;
  void setSize(glm::vec2 size) { sizeDelta = size + (anchorMin - anchorMax) * parentSize(); }

  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};
  glm::vec2 pivot{0.5f, 0.5f};

 private:
  glm::vec2 parentSize() const;
};

// The rectangle of object `o` placed by `t` (null: the parent's own) in its parent's rectangle `parent`.
Rect placeRect(const RectTransform* t, const GameObject& o, const Rect& parent);

// What the UI ray cast can hit: labels and images.
class Graphic : public Behaviour {
 public:
  // The rectangle on the same object; reading through a missing one throws MissingReference.
  Ref<RectTransform> rectTransform() const { return gameObject().get<RectTransform>(); }
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;
};

class Text : public Graphic {
 public:
  Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }
  void awake() override;  // warns of an alignment it does not know
  const std::string& text() const { return value; }
  void setText(std::string t);  // reported to the timeline when it changes
  // The same from a view, for a label rewritten every frame: nothing is copied or allocated while
  // the text stays the same, and a change reuses the label's storage.
  void setTextView(std::string_view t);
  void setFont(const Font* f) { font = f ? f->name : "Arial.ttf"; }
  static bool validAlignment(const std::string& a);  // "UpperLeft" ... "LowerRight"

  std::string value;  // the label's text; set it through setText so the change is reported
  int32_t fontSize = 14;
  std::string font = "Arial.ttf";
  std::string alignment = "UpperLeft";
  bool bold = false;
  bool bestFit = false;
  int32_t resizeTextMinSize = 10;  // sizes that best fit may choose
  int32_t resizeTextMaxSize = 40;
  // Legibility over dark scenes: a ring of `outlineColor` `outlineWidth` canvas
  // units round each glyph, and a copy in `shadowColor` moved by `shadowOffset`
  // beneath it. Either is left out while its colour's alpha is 0.
  glm::vec4 outlineColor{0.0f};
  float outlineWidth = 2.0f;
  glm::vec4 shadowColor{0.0f};
  glm::vec2 shadowOffset{2.0f, -2.0f};
};

class Image : public Graphic {
 public:
  void awake() override;  // resolves `sprite` by name when no picture is set
  void setSprite(const Sprite* s);
  const Sprite* picture = nullptr;
  std::string sprite;  // the picture's name
  // "Simple" stretches the whole picture over the rectangle; "Sliced" keeps the
  // picture's border (one canvas unit per picture pixel) and stretches the middle.
  std::string type = "Simple";
  static constexpr const char* kTypes[] = {"Simple", "Sliced"};
};

// Clips the ray cast of everything below it to its own rectangle (a scroll
// view's viewport).
class RectMask2D : public Behaviour {};
class Mask : public RectMask2D {};

class Button : public Behaviour {
 public:
  // What a click does: the bound operations run if the button is interactable.
  void click();
  void setInteractable(bool v);
  bool interactable = true;
  Event onClick;
  // How a viewer tints the button's own image: at rest, under the pointer, held down, not interactable.
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// An event whose float listeners receive the value that raised it, unless the
// scene gave them an argument of their own.
struct ValueEvent : Event {
  void raise(float value) const;
};

class Slider : public Behaviour {
 public:
  void onEnable() override;  // brings a value from the scene into range, silently
  void setValue(float v);  // clamps to min..max, raises onValueChanged on change
  void setMinValue(float v);
  void setMaxValue(float v);
  float value = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  ValueEvent onValueChanged;
  // How a viewer shows the value over the slider's own image (the track): the
  // part up to the value in `fillColor`, and a handle at the value.
  glm::vec4 fillColor{0.62f, 0.12f, 0.09f, 1.0f};
  glm::vec4 handleColor{0.9f, 0.88f, 0.82f, 1.0f};

 private:
  float clampValue(float v) const;
};

// An on/off switch. A click flips it while it is interactable; each change calls
// `onValueChanged` (float listeners get 1 for on, 0 for off), then `onTurnedOn` or
// `onTurnedOff`, so operations that take nothing can follow either state.
class Toggle : public Behaviour {
 public:
  void click();             // flips the state if interactable
  void setIsOn(bool v);     // reported to the timeline and raised only on change
  void setInteractable(bool v);
  bool isOn = true;
  bool interactable = true;
  ValueEvent onValueChanged;
  Event onTurnedOn;
  Event onTurnedOff;
  // How a viewer tints the toggle's own image, as a button's, and draws its switch: a track in
  // `onColor` or `offColor` with a knob in `knobColor` at the right end when on, the left when off.
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  glm::vec4 onColor{0.3f, 0.75f, 0.35f, 1.0f};
  glm::vec4 offColor{0.25f, 0.22f, 0.22f, 1.0f};
  glm::vec4 knobColor{0.93f, 0.9f, 0.84f, 1.0f};
};

class ScrollRect;

// A scrollbar's value is the scrolled fraction, always within 0..1.
class Scrollbar : public Behaviour {
 public:
  void setValue(float v);  // clamps to 0..1, raises onValueChanged on change
  float value = 0.0f;
  float size = 0.2f;  // visible fraction of the content
  ValueEvent onValueChanged;

 private:
  friend class ScrollRect;
  Ref<ScrollRect> scrollRect_;  // the view it scrolls, set by the view
};

// A scroll view: `content` moves inside `viewport` (the view's own rectangle
// when unset), kept within bounds. The scrollbars show and set the scrolled
// fraction. The scroll wheel (axis "Mouse ScrollWheel") moves the content by
// its value × `scrollSensitivity` while the pointer is over the view; a fling
// keeps moving with `inertia`, slowing by `decelerationRate` per second.
class ScrollRect : public Behaviour {
 public:
  void onEnable() override;
  void lateUpdate() override;

  float normalizedPosition(int axis) const;  // 0 horizontal, 1 vertical; 0..1
  void setNormalizedPosition(int axis, float v);
  float horizontalNormalizedPosition() const { return normalizedPosition(0); }
  float verticalNormalizedPosition() const { return normalizedPosition(1); }
  void setHorizontalNormalizedPosition(float v) { setNormalizedPosition(0, v); }
  void setVerticalNormalizedPosition(float v) { setNormalizedPosition(1, v); }
  // The content was let go while moving at `v` canvas units per second.
  void fling(glm::vec2 v) { velocity = inertia ? v : glm::vec2(0.0f); }
  void setInertia(bool v) { inertia = v; }
  void setScrollSensitivity(float v) { scrollSensitivity = v; }

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  glm::vec2 velocity{0.0f, 0.0f};

 private:
  friend class Scrollbar;
  RectTransform* viewRect() const;
  void clampContent();
  void updateScrollbars();
  void scrollbarMoved(const Scrollbar& s);
  bool updating_ = false;
};

// ---- the UI ray cast --------------------------------------------------------------

// Where the pointer is, as the UI ray cast is asked about it.
struct PointerEventData {
  glm::vec2 position{0.0f};
};

struct RaycastResult {
  Ref<GameObject> gameObject;  // the object of the graphic hit
  int32_t sortingOrder = 0;    // of its canvas
  int32_t depth = 0;           // drawing order within the canvases: higher is on top
  glm::vec2 screenPosition{0.0f};
};

// Every active, enabled raycast-target label and image of the current scene
// whose rectangle holds the screen point, topmost first. Results are appended.
void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results);
std::vector<RaycastResult> RaycastUI(glm::vec2 screenPoint);

// A tap at a screen point: the button or toggle on the topmost hit (or on its nearest
// parent that has one) is clicked. Returns the topmost hit's object, or null.
GameObject* TapUI(glm::vec2 screenPoint);

}  // namespace dread
