/*
 * Shows and hides one icon object as the player enters and leaves a volume. The shown flag links
 * the trigger hooks to onDisable, which cleans up only after a showing that no exit has ended.
 */
#include "story/show_use_icon.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/names.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

void ShowUseIcon::start() { handIconObject->SetActive(false); }

void ShowUseIcon::onTriggerEnter(GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  handIconObject->SetActive(true);
  shown = true;
}

void ShowUseIcon::onTriggerExit(GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  handIconObject->SetActive(false);
  shown = false;
}

void ShowUseIcon::onDisable() {
  // Without this test, switching off a volume that never showed the icon would still hide it.
  if (!shown) return;
  shown = false;
  // The icon may already be gone when this runs during destruction.
  if (GameObject* icon = handIconObject.get()) icon->SetActive(false);
}

DREAD_REGISTER(ShowUseIcon) {
  r.field(DREAD_NAMED(ShowUseIcon, handIconObject).help("the hand icon shown while the player stands inside")).state(DREAD_NAMED(ShowUseIcon, shown).help("this volume showed the icon and has not hidden it since"));
}
DREAD_DESCRIBE(ShowUseIcon, "Shows the hand icon while the player stands in its trigger volume.")

}  // namespace dread::game
