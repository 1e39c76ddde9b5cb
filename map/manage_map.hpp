#pragma once
// The level's exploration map: the fog of war over the map picture, uncovered
// around the player, and the trail of walked positions that restores it on the
// next visit.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/input.hpp"
#include "host/platform/texture.hpp"

namespace dread::game {

class ManageMap : public dread::Behaviour {
 public:
  enum class MapOrientation : int32_t { XZ = 0, XY = 1, ZY = 2 };

  void start() override;
  void update() override;
  void onDestroy() override;

  void UncoverMap(glm::vec3 worldPosition);
  void SaveMap();
  std::optional<std::string> LoadMap() const;
  dread::Texture2D* GetMapTexture();
  const dread::Sprite* GetMap();
  glm::vec2 GetPlayerRelativePosition2D() const { return {playerRelativePosition.x, playerRelativePosition.y}; }
  glm::vec2 ConvertToRelativePosition2D(glm::vec3 worldPosition) const;

  dread::Ref<dread::GameObject> player;
  const dread::Texture2D* mapTexture = nullptr;
  MapOrientation mapOrientation = MapOrientation::XZ;
  int32_t brushSize = 25;
  int32_t hotSpotSize = 20;
  float updateDistance = 0.1f;
  bool autoSave = true;
  std::optional<std::string> save;
  float worldHalfBrush = 0.0f;
  glm::vec3 oldSavedPosition{0.0f};
  dread::KeyCode saveKey = dread::KeyCode::L;
  float clampingParameter = 0.48f;
  dread::Texture2D* tmpTexture = nullptr;
  int32_t halfOfBrush = 0;
  glm::vec3 oldPlayerPosition{0.0f};
  glm::vec3 playerRelativePosition{0.0f};

 private:
  int brush(uint8_t* alpha, int stride, glm::vec2 relative, bool markTexture);
  bool recordUncoversNew(glm::vec3 position);
  void restoreTrail();

  // What a restore of `save` would uncover (one alpha byte per pixel): a record
  // is stored only when its brush uncovers something there, which bounds the text.
  std::vector<uint8_t> trailCover_;
  std::string trailRoom_;  // storage for a trail begun in play, made at the start
  dread::Sprite* picture_ = nullptr;  // the one picture GetMap hands out, reused
};

namespace mapstore {
// The centre pixel of a relative position in a W × H picture, row 0 at the bottom.
std::pair<int, int> centrePixel(glm::vec2 relative, int width, int height);
}  // namespace mapstore

}  // namespace dread::game

template <>
struct dread::EnumNames<dread::game::ManageMap::MapOrientation> {
  using O = dread::game::ManageMap::MapOrientation;
  static constexpr std::pair<const char*, O> values[] = {{"XZ", O::XZ}, {"XY", O::XY}, {"ZY", O::ZY}};
};
