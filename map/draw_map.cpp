/*
 * Shows a map picture with markers on it and remembers which markers the player has come near.
 * DrawMap::onEnable fills in references, picks the fogged or the whole picture and builds the
 * markers once; update then handles the key, refreshes the picture, moves or discovers markers and
 * scrolls to the first. Discoveries gather in `save`, which is loaded before the markers are built
 * and reaches the preferences only through SaveMap. Minimap stands apart and only moves its own
 * object.
 */
#include "map/draw_map.hpp"

#include "host/platform/input_codec.hpp"
#include "host/platform/store.hpp"
#include "host/services.hpp"
#include "map/stored_formats.hpp"

namespace dread::game {

namespace {
// Interned once: a save never hashes the names.
const PrefKey kMapPref{mapstore::kMapKey};
const PrefKey kElementsPref{mapstore::kElementsKey};
}  // namespace

// ---- markers ------------------------------------------------------------------------

void MapElement::Create(GameObject& _parent, Rect _uiMapSize, glm::vec2 _relativePosition, bool _showCaption) {
  // Kept because UpdatePosition scales by it, here through Activate and on every later move.
  uiMapSize = _uiMapSize;
  GameObject& o = Objects::Create("MapElement_" + caption, &_parent);
  o.SetActive(active);
  iconObject = &o;
  auto& rect = o.add<RectTransform>();
  rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
  rect.setSize(iconSize);
  iconTransform = &rect;
  o.add<Image>().setSprite(icon);
  // Activate uses iconObject and iconTransform, so both must be set by now. A marker that starts
  // inactive is placed when it is first activated.
  if (active) Activate(_relativePosition);

  GameObject& c = Objects::Create("Caption", &o);
  captionObject = &c;
  auto& label = c.add<RectTransform>();
  // Half the icon's height plus half the caption's: an icon 32 high with a caption size of 14
  // gives 16 + 7 = 23.
  label.anchoredPosition = {0.0f, iconSize.y * 0.5f + static_cast<float>(captionSize / 2)};
  label.setSize({100.0f, static_cast<float>(captionSize)});
  auto& text = c.add<Text>();
  text.alignment = "MiddleCenter";
  text.setFont(captionFont);
  text.color = captionColor;
  text.bold = true;
  text.bestFit = true;
  text.setText(caption);
  c.SetActive(_showCaption);
}

void MapElement::Activate(glm::vec2 _relativePosition) {
  // The flag is set first, because UpdatePosition returns early for an inactive marker.
  active = true;
  iconObject->SetActive(true);
  UpdatePosition(_relativePosition);
}

void MapElement::Deactivate() {
  active = false;
  iconObject->SetActive(false);
}

void MapElement::UpdatePosition(glm::vec2 p) {
  if (!active) return;
  const float w = uiMapSize.width, h = uiMapSize.height;
  // Relative (0, 0) is the middle of the map, and both axes run against the canvas. On a map of
  // 400 by 200, (0.25, -0.25) lands at (200 - 100, 100 + 50) = (100, 150).
  iconTransform->anchoredPosition = {w * 0.5f - p.x * w, h * 0.5f - p.y * h};
}

void MapElement::Refresh() {
  // The two steps cancel out but for float rounding, so the marker keeps its place. update calls
  // this for each marker when the key opens the map.
  iconTransform->anchoredPosition += glm::vec2(0.01f, 0.01f);
  iconTransform->anchoredPosition += glm::vec2(-0.01f, -0.01f);
}

void MapElement::CheckIfFocused() {
  pointerData.position = Controls::mousePosition();
  RaycastAll(pointerData.position, results);
  if (!results.empty()) {
    // Only the front hit counts, so a marker covered by something else loses its caption and its
    // larger size. The size is worked out from iconSize each time and does not build up: 20
    // becomes 22, however many frames the pointer rests there.
    const bool onIcon = results.front().gameObject.get() == iconObject.get();
    captionObject->SetActive(onIcon);
    iconTransform->setSize(onIcon ? iconSize * 1.1f : iconSize);
  }
  results.clear();
}

void MapElement::EnableCaption(bool _enable) { captionObject->SetActive(_enable); }

void MapElement::reflect(RecordReflect<MapElement>& r) {
  r.field(DREAD_NAMED(MapElement, caption).help("the text written under the marker"))
      .field(DREAD_NAMED(MapElement, captionColor).help("colour of the caption [r, g, b, a], each 0..1"))
      .field(DREAD_NAMED(MapElement, captionFont).help("font of the caption, by name from assets.yaml; none: the built-in font"))
      .field(DREAD_NAMED(MapElement, captionSize).help("size of the caption's letters, in canvas pixels"))
      .field(DREAD_NAMED(MapElement, icon).help("the marker's picture"))
      .field(DREAD_NAMED(MapElement, iconSize).help("the marker's size [width, height], in canvas pixels"))
      .field(DREAD_NAMED(MapElement, target).help("the object the marker stands for"))
      .field(DREAD_NAMED(MapElement, autoUpdate).help("the marker follows its target while shown"))
      .field(DREAD_NAMED(MapElement, active).help("the player has come near the target, so the marker is shown on the map"))
      .state(DREAD_NAMED(MapElement, iconObject).help("the marker's icon object, made at the start"))
      .state(DREAD_NAMED(MapElement, captionObject).help("the marker's caption object, made at the start"))
      .state(DREAD_NAMED(MapElement, iconTransform).help("the rectangle of the marker's icon"));
}

// ---- the view -----------------------------------------------------------------------

glm::vec2 DrawMap::relativeOf(const MapElement& e) const { return mapManager->ConvertToRelativePosition2D(e.target->position()); }

void DrawMap::onEnable() {
  if (!mapManager) {
    mapManager = gameObject().get<ManageMap>();
    if (!mapManager) Debug::LogWarning("GlobalMap isn't assigned for " + gameObject().name() + " object!");
  }
  if (!mapImage) {
    mapImage = gameObject().get<Image>();
    if (!mapImage) Debug::LogWarning("Map image isn't assigned for " + gameObject().name() + " object!");
  }
  if (!mapUI) mapUI = &mapImage->gameObject();
  // Either the field or the stored text asks for the whole map. Nothing is saved here: the text is
  // already stored, or the choice came from the field alone.
  if (uncoveredOnStart || Prefs::GetString(kMapPref) == mapstore::kFullyUncovered)
    UncoverWholeMap(false);
  else
    mapManager->setEnabled(true);
  // The markers and their text are built once a visit: enabling the view again
  // must neither put a second set of icons beside the first nor forget what was
  // discovered since.
  if (!markersBuilt_) {
    markersBuilt_ = true;
    if (mapManager->autoSave) save = LoadMap();
    buildMarkers();
    // At start-up the field says it all: hidden when hideOnStart, shown when not, whatever
    // the scene left the map object as.
    mapUI->SetActive(!hideOnStart);
  } else if (!hideOnStart) {
    mapUI->SetActive(true);
  }
  if (scroll && !mapElements.empty()) {
    scroll->setInertia(false);
    scroll->setScrollSensitivity(0.0f);
  } else {
    // follow reads the first marker and the scroll bars, so it must not run when there is no
    // marker or no scroll view.
    followPlayer = false;
  }
}

void DrawMap::buildMarkers() {
  // Entry k belongs to marker k. Without autoSave all entries are false, and the markers' own
  // active flags decide alone.
  const std::vector<bool> restored =
      mapManager->autoSave ? mapstore::restoreMarkers(save, mapElements.size()) : std::vector<bool>(mapElements.size(), false);
  Image& image = *mapImage;
  const Rect mapRect = image.rectTransform()->rect();
  for (size_t k = 0; k < mapElements.size(); ++k) {
    MapElement& e = mapElements[k];
    if (!e.target) {
      // Placed nowhere and never discovered, but built, so the list stays whole.
      Debug::LogWarning("Missing reference: DrawMap.mapElements." + std::to_string(k) +
                        ".target is not set or was destroyed (object '" + gameObject().path() + "')");
      // Create would show an active marker, here in the middle of the map for want of a target.
      // The flag is lowered for the call and then put back; the icon object stays hidden, so
      // update skips the pointer test for it.
      const bool wasActive = e.active;
      e.active = false;
      e.Create(image.gameObject(), mapRect, {0.0f, 0.0f}, showCaptions);
      e.active = wasActive;
      continue;
    }
    e.Create(image.gameObject(), mapRect, relativeOf(e), showCaptions);
    // Create has already shown a marker whose own flag is set; this adds those discovered in an
    // earlier visit.
    if (restored[k]) e.Activate(relativeOf(e));
  }
}

void DrawMap::UncoverWholeMap(bool _saveFullyUncoveredState) {
  const Texture2D* whole = mapManager->mapTexture;
  // Checked before anything is changed, so a missing texture leaves the picture, the manager and
  // the flag as they were.
  if (!whole) throw MissingReference{"mapManager.mapTexture"};
  // The sprite is kept between calls and made again only when the manager's texture is another
  // one.
  if (!wholeMap_ || wholeMap_->texture != whole)
    wholeMap_ = Sprite::Create(whole, {0.0f, 0.0f, static_cast<float>(whole->width()), static_cast<float>(whole->height())},
                               {0.5f, 0.5f});
  mapImage->setSprite(wholeMap_);
  mapManager->setEnabled(false);
  // From here on the field also serves as running state: it stops update from putting the fog
  // picture back, and makes a later onEnable choose the whole map again.
  uncoveredOnStart = true;
  if (_saveFullyUncoveredState) Prefs::SetString(kMapPref, mapstore::kFullyUncovered);
}

void DrawMap::update() {
  if (Controls::GetKeyDown(activationKey)) {
    mapUI->SetActive(!mapUI->activeSelf());
    if (mapUI->activeSelf())
      for (MapElement& e : mapElements) e.Refresh();
  }
  // The fog picture is fetched only while the map is shown. Markers below are still moved and
  // discovered while it is hidden.
  if (mapUI->activeSelf() && !uncoveredOnStart) mapImage->setSprite(mapManager->GetMap());
  for (size_t k = 0; k < mapElements.size(); ++k) {
    MapElement& e = mapElements[k];
    // A target gone in play (an item taken) leaves its marker where it last was;
    // the other markers go on being moved and discovered.
    const bool there = static_cast<bool>(e.target);
    if (e.active) {
      if (e.autoUpdate && there) e.UpdatePosition(relativeOf(e));
      if (!showCaptions && e.iconObject && e.iconObject->activeSelf()) e.CheckIfFocused();
    } else if (activationDistance >= 0.0f && there) {
      // The comparison is strict: with a distance of 5, a target 4.9 away is discovered and one
      // exactly 5 away is not. A distance of 0 therefore discovers nothing either.
      if (glm::distance(mapManager->player->position(), e.target->position()) < activationDistance) {
        e.Activate(relativeOf(e));
        if (mapManager->autoSave) {
          // With nothing stored before, the first discovery starts from an empty text. The change
          // stays in memory until SaveMap runs.
          if (!save) save.emplace();
          mapstore::markDiscovered(*save, k);
        }
      }
    }
  }
  // Runs after the loop, so that it scrolls to where the first marker stands in this frame.
  if (followPlayer) follow();
}

void DrawMap::follow() {
  // The list must not be empty; onEnable clears followPlayer when it is.
  const glm::vec2 at = mapElements.front().iconTransform->anchoredPosition;
  const Rect m = mapImage->rectTransform()->rect();
  const Rect v = viewport->rect();
  auto centre = [](Scrollbar& bar, float x, float mapSize, float viewSize) {
    if (!(mapSize > 0.0f)) return;  // no map to scroll over
    bar.setValue(x / mapSize);
    // Read back from the bar, so the correction starts from the value the bar really holds. It
    // pushes that value away from the middle by the view's share of the map: for a map of 1000 and
    // a view of 250, x = 750 gives 0.75 - 0.25 * (0.5 - 0.75) = 0.8125, while x = 500 stays at
    // 0.5.
    const float s = bar.value;
    bar.setValue(s - (viewSize / mapSize) * (0.5f - s));
  };
  centre(*scroll->horizontalScrollbar, at.x, m.width, v.width);
  centre(*scroll->verticalScrollbar, at.y, m.height, v.height);
}

void DrawMap::SaveMap() {
  // With no discovery state the stored text is left alone instead of being overwritten with an
  // empty one.
  if (save) Prefs::SetString(kElementsPref, *save);
}

std::optional<std::string> DrawMap::LoadMap() const {
  // A missing key gives no value, which is kept apart from a stored text that is empty.
  if (!Prefs::HasKey(kElementsPref)) return std::nullopt;
  return Prefs::GetString(kElementsPref);
}

void DrawMap::onDestroy() {
  if (mapManager->autoSave) SaveMap();
}

void Minimap::lateUpdate() {
  const glm::vec3 p = player->position();
  // Only x and z follow the player; the object's own height is kept. A player at (3, 1, 7) and a
  // camera 40 high give (3, 40, 7).
  gameObject().setPosition({p.x, gameObject().position().y, p.z});
}

}  // namespace dread::game

using dread::game::DrawMap;
using dread::game::Minimap;
// The prefix given to makesObjects is the one MapElement::Create puts before the caption, so the
// two must change together.
DREAD_REGISTER(DrawMap) {
  r.field(DREAD_NAMED(DrawMap, mapManager).help("the map manager; if empty, the one on the same object"))
      .field(DREAD_NAMED(DrawMap, mapImage).help("the image that shows the map; if empty, the one on the same object"))
      .field(DREAD_NAMED(DrawMap, mapUI).help("what the key shows and hides; if empty, the map image's object"))
      .field(DREAD_NAMED(DrawMap, scroll).help("optional scroll view around the map image"))
      .field(DREAD_NAMED(DrawMap, viewport).help("the scroll view's visible area"))
      .field(DREAD_NAMED(DrawMap, hideOnStart).help("start with the map hidden"))
      .field(DREAD_NAMED(DrawMap, followPlayer).help("keep the first marker centred in the scroll view"))
      .field(DREAD_NAMED(DrawMap, activationKey).help("key that opens and closes the map"))
      .field(DREAD_NAMED(DrawMap, uncoveredOnStart).help("show the whole map without fog"))
      .field(DREAD_NAMED(DrawMap, activationDistance).help("discovery distance for hidden markers; below 0: no discovery by distance"))
      .field(DREAD_NAMED(DrawMap, showCaptions).help("show every caption all the time; when off, a caption shows only under the pointer"))
      .field(DREAD_NAMED(DrawMap, mapElements).help("the markers, in a fixed order; the first marks the player when followPlayer is on"))
      .state(DREAD_NAMED(DrawMap, save).help("discovery state of the markers, stored under \"UncoveredElements\""))
      .op(DREAD_NAMED(DrawMap, UncoverWholeMap))
      .op(DREAD_NAMED(DrawMap, SaveMap))
      .makesObjects("MapElement_");  // a marker's image, one per marker
}
DREAD_DESCRIBE(DrawMap, "The map view: shows the fog picture on a key, keeps the player's marker centred, and discovers and remembers markers.")
DREAD_REGISTER(Minimap) { r.field(DREAD_NAMED(Minimap, player).help("the player the camera stays above")); }
DREAD_DESCRIBE(Minimap, "Keeps a top-down camera above the player.")
