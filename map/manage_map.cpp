#include "map/manage_map.hpp"

#include <algorithm>
#include <cmath>

#include "host/platform/input_codec.hpp"
#include "host/platform/store.hpp"
#include "host/services.hpp"
#include "map/stored_formats.hpp"

namespace dread::game {

namespace {
const PrefKey kMapPref{mapstore::kMapKey};  // interned once: a save never hashes the name
// Room for the records of a long walk (about 20 characters each), so the trail rarely grows in a frame.
constexpr size_t kTrailRoom = 64 * 1024;
constexpr uint8_t kHalf = 128;  // alpha 0.5 as a byte
constexpr uint8_t kFull = 255;

// Non-finite coordinates (a map-axis scale of 0, a stored "nan") count as 0 so
// that they never reach the conversion to a pixel.
float relativeAxis(float centre, float p, float scale, float bound) {
  float v = (centre - p) / scale;
  if (!std::isfinite(v)) return 0.0f;
  if (v < -bound) v = -bound;
  if (v > bound) v = bound;
  return v;
}

int toPixel(float v) {
  // A huge clamping bound could put the centre beyond any int; such a brush touches nothing anyway.
  constexpr float kLimit = 1.0e9f;
  if (!(v > -kLimit)) v = -kLimit;
  if (!(v < kLimit)) v = kLimit;
  return static_cast<int>(v);  // truncates toward zero
}
}  // namespace

namespace mapstore {
std::pair<int, int> centrePixel(glm::vec2 relative, int width, int height) {
  const float x = static_cast<float>(width / 2) - relative.x * static_cast<float>(width);
  const float y = static_cast<float>(height / 2) - relative.y * static_cast<float>(height);
  return {toPixel(x), toPixel(y)};
}
}  // namespace mapstore

glm::vec2 ManageMap::ConvertToRelativePosition2D(glm::vec3 p) const {
  const glm::vec3 c = gameObject().position();
  const glm::vec3 s = gameObject().localScale();
  const float b = clampingParameter;
  switch (mapOrientation) {
    case MapOrientation::XZ:
      return {relativeAxis(c.x, p.x, s.x, b), relativeAxis(c.z, p.z, s.z, b)};
    case MapOrientation::XY:
      return {relativeAxis(c.x, p.x, s.x, b), relativeAxis(c.y, p.y, s.y, b)};
    case MapOrientation::ZY:
      return {relativeAxis(c.z, p.z, s.z, b), relativeAxis(c.y, p.y, s.y, b)};
  }
  return {0.0f, 0.0f};
}

// The diamond brush on one alpha byte per pixel (`stride` bytes apart). Rows and
// columns run from -h to h - 1, clamped to the picture first, so a huge brush
// costs only the pixels it can touch. Returns how many pixels changed.
int ManageMap::brush(uint8_t* alpha, int stride, glm::vec2 relative, bool markTexture) {
  const int w = tmpTexture->width(), hgt = tmpTexture->height();
  const auto [x0, y0] = mapstore::centrePixel(relative, w, hgt);
  const int h = halfOfBrush;
  const int k = hotSpotSize / 3;
  if (h <= 0) return 0;
  const long long iLo = std::max<long long>(-h, -static_cast<long long>(y0));
  const long long iHi = std::min<long long>(h - 1, static_cast<long long>(hgt) - 1 - y0);
  int changed = 0;
  int minX = w, minY = hgt, maxX = -1, maxY = -1;
  for (long long i = iLo; i <= iHi; ++i) {
    const long long ai = i < 0 ? -i : i;
    const long long reach = h - ai;  // |i| + |j| <= h
    const long long jLo = std::max<long long>({-reach, -static_cast<long long>(h), -static_cast<long long>(x0)});
    const long long jHi = std::min<long long>({reach, static_cast<long long>(h) - 1, static_cast<long long>(w) - 1 - x0});
    if (jLo > jHi) continue;
    const int y = static_cast<int>(y0 + i);
    uint8_t* row = alpha + static_cast<size_t>(y) * static_cast<size_t>(w) * static_cast<size_t>(stride);
    const bool hotRow = ai <= k;
    int rowChanged = 0;
    for (long long j = jLo; j <= jHi; ++j) {
      uint8_t& a = row[static_cast<size_t>(x0 + j) * static_cast<size_t>(stride)];
      if (a >= kFull) continue;
      const uint8_t next = (hotRow && (j < 0 ? -j : j) <= k) ? kFull : kHalf;
      if (a != next) {
        a = next;
        ++rowChanged;
      }
    }
    if (rowChanged) {
      changed += rowChanged;
      minY = std::min(minY, y), maxY = std::max(maxY, y);
      minX = std::min(minX, static_cast<int>(x0 + jLo)), maxX = std::max(maxX, static_cast<int>(x0 + jHi));
    }
  }
  if (markTexture && changed) tmpTexture->markWritten(minX, minY, maxX, maxY);
  return changed;
}

void ManageMap::UncoverMap(glm::vec3 worldPosition) {
  const glm::vec2 rel = ConvertToRelativePosition2D(worldPosition);
  playerRelativePosition = {rel.x, rel.y, 0.0f};
  if (!tmpTexture) throw MissingReference{"tmpTexture"};
  brush(tmpTexture->data() + 3, 4, rel, true);
}

bool ManageMap::recordUncoversNew(glm::vec3 position) {
  if (!tmpTexture) return true;
  const size_t pixels = static_cast<size_t>(tmpTexture->width()) * static_cast<size_t>(tmpTexture->height());
  if (trailCover_.size() != pixels) trailCover_.assign(pixels, 0);
  return brush(trailCover_.data(), 1, ConvertToRelativePosition2D(position), false) > 0;
}

void ManageMap::SaveMap() {
  // With no trail yet (nothing stored and nothing walked) there is nothing to keep.
  if (save) Prefs::SetString(kMapPref, *save);
}

std::optional<std::string> ManageMap::LoadMap() const {
  if (!Prefs::HasKey(kMapPref)) return std::nullopt;
  return Prefs::GetString(kMapPref);
}

Texture2D* ManageMap::GetMapTexture() {
  if (!tmpTexture) throw MissingReference{"tmpTexture"};
  if (tmpTexture->hasPendingWrites()) tmpTexture->Apply();
  return tmpTexture;
}

const Sprite* ManageMap::GetMap() {
  Texture2D* t = GetMapTexture();
  // One picture of the whole working texture serves every call: a view that asks
  // every frame must not pile pictures up until the scene ends.
  if (!picture_ || picture_->texture != t)
    picture_ = Sprite::Create(t, {0.0f, 0.0f, static_cast<float>(t->width()), static_cast<float>(t->height())}, {0.5f, 0.5f});
  return picture_;
}

void ManageMap::start() {
  if (LoadMap() == std::optional<std::string>(mapstore::kFullyUncovered)) setEnabled(false);
  if (!mapTexture) throw MissingReference{"mapTexture"};
  tmpTexture = newTexture(mapTexture->width(), mapTexture->height());
  tmpTexture->name = mapTexture->name + " (fog)";
  {
    const auto& src = mapTexture->bytes();
    uint8_t* dst = tmpTexture->data();
    for (size_t i = 0; i < src.size(); i += 4) {
      dst[i] = src[i], dst[i + 1] = src[i + 1], dst[i + 2] = src[i + 2], dst[i + 3] = 0;
    }
    tmpTexture->markWritten(0, 0, tmpTexture->width() - 1, tmpTexture->height() - 1);
    tmpTexture->Apply();
  }
  halfOfBrush = (brushSize - 1) / 2;
  worldHalfBrush = static_cast<float>(halfOfBrush) * 0.2f;
  oldPlayerPosition = player->position();
  if (!autoSave) return;
  // What the walk adds, made now rather than a record at a time in the frames of the walk.
  trailCover_.assign(static_cast<size_t>(tmpTexture->width()) * static_cast<size_t>(tmpTexture->height()), 0);
  save = LoadMap();
  if (!save) {
    trailRoom_.reserve(kTrailRoom);
    Debug::Log("No saved data for Cartolux");
    return;
  }
  save->reserve(save->size() + kTrailRoom);
  restoreTrail();
}

void ManageMap::restoreTrail() {
  for (const mapstore::TrailPoint& p : mapstore::parseTrail(*save)) {
    const glm::vec3 at{p.x, 0.0f, p.z};
    recordUncoversNew(at);
    UncoverMap(at);
  }
}

void ManageMap::update() {
  if (autoSave && Controls::GetKeyDown(saveKey)) SaveMap();
  const glm::vec3 p = player->position();
  if (!(glm::distance(oldPlayerPosition, p) > updateDistance)) return;
  if (autoSave && glm::distance(oldSavedPosition, p) > worldHalfBrush) {
    // A record whose brush uncovers nothing that the stored trail does not
    // already restore is left out: walking known ground keeps the text as it is.
    if (recordUncoversNew(p)) {
      if (!save) save.emplace(std::move(trailRoom_));
      mapstore::appendTrailRecord(*save, p.x, p.z);
    }
    oldSavedPosition = p;
  }
  UncoverMap(p);
  oldPlayerPosition = p;
}

void ManageMap::onDestroy() {
  if (autoSave && enabled()) SaveMap();
}

}  // namespace dread::game

using dread::game::ManageMap;
DREAD_REGISTER(ManageMap) {
  r.field(DREAD_NAMED(ManageMap, player).help("the player's body; its world position drives uncovering"))
      .field(DREAD_NAMED(ManageMap, mapTexture).help("the map picture, by name from assets.yaml"))
      .field(DREAD_NAMED(ManageMap, mapOrientation).help("which world plane the map shows"))
      .field(DREAD_NAMED(ManageMap, brushSize).help("brush width in map pixels"))
      .field(DREAD_NAMED(ManageMap, hotSpotSize).help("size of the fully uncovered core of the brush, in map pixels"))
      .field(DREAD_NAMED(ManageMap, updateDistance).help("world distance in units the player must move before the next uncover"))
      .field(DREAD_NAMED(ManageMap, autoSave).help("whether the trail (and the markers' discovery) is kept and stored"))
      .state(DREAD_NAMED(ManageMap, save).help("the walked trail as stored, to be kept by SaveMap; none before any walk"))
      .state(DREAD_NAMED(ManageMap, worldHalfBrush).help("half the brush in units: the player moves this far between two trail points"))
      .state(DREAD_NAMED(ManageMap, oldSavedPosition).help("where the player stood at the last trail point, in the world"))
      .field(DREAD_NAMED(ManageMap, saveKey).help("key that stores the trail at once"))
      .field(DREAD_NAMED(ManageMap, clampingParameter).help("bound of the relative map coordinates (0..0.5 from the centre)"))
      .state(DREAD_NAMED(ManageMap, tmpTexture).help("the fog over the map, uncovered where the player has been"))
      .state(DREAD_NAMED(ManageMap, halfOfBrush).help("half the brush width, in map pixels"))
      .state(DREAD_NAMED(ManageMap, oldPlayerPosition).help("where the player stood at the last uncover, in the world"))
      .state(DREAD_NAMED(ManageMap, playerRelativePosition).help("the player's place on the map [x, y, 0] from its centre, each within clampingParameter"))
      .op(DREAD_NAMED(ManageMap, SaveMap));
}
DREAD_DESCRIBE(ManageMap, "The level's exploration map: uncovers the fog around the player and stores the walked trail for the next visit.")
