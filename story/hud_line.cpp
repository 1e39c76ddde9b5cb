/*
 * Shows a display line for a limited game time and hides the lines it replaces. Switching on
 * stamps the time, and update compares the clock with that stamp.
 */
#include "story/hud_line.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

void HudLine::onEnable() {
  shownAt = static_cast<float>(Time::time());
  for (Ref<GameObject>& line : replaces)
    if (line) line->SetActive(false);
}

// A line already on is not switched on anew, so onEnable is called directly to restart the wait.
void HudLine::Show() {
  if (gameObject().activeSelf()) onEnable();
  else gameObject().SetActive(true);
}

void HudLine::update() {
  // Shown at 10 with showFor 4, it goes at 14.
  if (showFor > 0.0f && shownAt >= 0.0f && Time::time() >= static_cast<double>(shownAt) + showFor) gameObject().SetActive(false);
}

DREAD_REGISTER(HudLine) {
  r.fields(DREAD_NAMED(Self, replaces).help("the HUD lines this one makes stale, switched off when it shows"),
           DREAD_NAMED(Self, showFor).help("seconds of game time the line stays; 0 keeps it"))
      .state(DREAD_NAMED(Self, shownAt).help("game time, in seconds, when it was last shown; negative: not yet"))
      .op(DREAD_NAMED(Self, Show));
}
DREAD_DESCRIBE(HudLine, "A HUD line that switches off the lines it replaces when it shows, and goes itself after showFor seconds.")

}  // namespace dread::game
