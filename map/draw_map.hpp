#pragma once
// The map view: the fog picture of the map manager in a UI image, opened and
// closed with a key, in an optional scroll view that keeps the player's marker
// centred; and the markers (MapElement) that are discovered, follow their
// targets, show captions under the pointer and are remembered between visits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"
#include "host/platform/input.hpp"
#include "host/platform/texture.hpp"
#include "host/platform/ui.hpp"
#include "map/manage_map.hpp"

namespace dread::game {

// A marker of the map, edited in the scene as an entry of DrawMap's list.
struct MapElement {
  MapElement() = default;

  void Create(dread::GameObject& _parent, dread::Rect _uiMapSize, glm::vec2 _relativePosition, bool _showCaption);
  void Activate(glm::vec2 _relativePosition);
  void Deactivate();
  void UpdatePosition(glm::vec2 _relativePosition);
  void Refresh();
  void CheckIfFocused();
  void EnableCaption(bool _enable);

  std::string caption;
  glm::vec4 captionColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
  const dread::Font* captionFont = nullptr;
  int32_t captionSize = 16;
  const dread::Sprite* icon = nullptr;
  glm::vec2 iconSize{32.0f, 32.0f};
  dread::Ref<dread::GameObject> target{"target"};
  bool autoUpdate = false;
  bool active = false;
  dread::Ref<dread::GameObject> iconObject{"iconObject"};
  dread::Ref<dread::GameObject> captionObject{"captionObject"};
  dread::Ref<dread::RectTransform> iconTransform{"iconTransform"};
  dread::Rect uiMapSize;
  dread::PointerEventData pointerData;
  std::vector<dread::RaycastResult> results;

  static void reflect(dread::RecordReflect<MapElement>& r);
};

class DrawMap : public dread::Behaviour {
 public:
  void onEnable() override;
  void update() override;
  void onDestroy() override;

  void UncoverWholeMap(bool _saveFullyUncoveredState);
  void SaveMap();
  std::optional<std::string> LoadMap() const;

  dread::Ref<ManageMap> mapManager;
  dread::Ref<dread::Image> mapImage;
  dread::Ref<dread::GameObject> mapUI;
  dread::Ref<dread::ScrollRect> scroll;
  dread::Ref<dread::RectTransform> viewport;
  bool hideOnStart = true;
  bool followPlayer = false;
  dread::KeyCode activationKey = dread::KeyCode::M;
  bool uncoveredOnStart = false;
  float activationDistance = -1.0f;
  bool showCaptions = false;
  std::vector<MapElement> mapElements;
  std::optional<std::string> save;

 private:
  void buildMarkers();
  void follow();
  glm::vec2 relativeOf(const MapElement& e) const;

  bool markersBuilt_ = false;  // a later enable keeps this visit's markers and text
  const dread::Sprite* wholeMap_ = nullptr;
};

// Keeps a top-down camera above the player.
class Minimap : public dread::Behaviour {
 public:
  void lateUpdate() override;
  dread::Ref<dread::GameObject> player;
};

}  // namespace dread::game
