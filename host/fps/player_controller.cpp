#include "host/fps/player_controller.hpp"

#include <algorithm>

#include "host/fps/fade_screen.hpp"
#include "host/gameobject.hpp"
#include "host/registry.hpp"
#include "host/services.hpp"
#include "host/ui.hpp"

namespace dread {

namespace {
constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
FadeScreen& fadeScreenOf(GameObject& o) {
  FadeScreen* f = nullptr;
  for (auto& c : o.components())
    if ((f = dynamic_cast<FadeScreen*>(c.get()))) break;
  if (!f) throw MissingReference{"levelLoadFadeObj (its fade screen behaviour)"};
  return *f;
}
}  // namespace

void PlayerController::start() {
  GameObject& screen = *levelLoadFadeObj;
  FadeScreen& fade = fadeScreenOf(screen);
  fade.attachScreen(screen, screen.get<Image>());
  fade.FadeAndLoadLevel(kBlack, 1.5f, true);
}

void PlayerController::ApplyDamage(float damage) {
  if (dead) return;
  hitPoints -= damage;
  if (hitPoints <= 0.0f) {
    hitPoints = 0.0f;
    Die();
  }
}

void PlayerController::Die() {
  dead = true;
  FadeScreen& fade = fadeScreenOf(*levelLoadFadeObj);
  fade.stopFades();
  fade.FadeAndLoadLevel(kBlack, 1.2f, false);
}

void PlayerController::RestartLevel() {
  Time::setTimeScale(1.0f);
  FadeScreen& fade = fadeScreenOf(*levelLoadFadeObj);
  fade.stopFades();
  fade.FadeAndLoadLevel(kBlack, 1.2f, false);
}

bool PlayerController::HasKey(const std::string& name) const {
  return std::find(keys.begin(), keys.end(), name) != keys.end();
}

void PlayerController::AddKey(const std::string& name) {
  if (!HasKey(name)) keys.push_back(name);
}

void PlayerController::SlowMotion(float seconds) {
  Debug::Log("Slow motion for " + std::to_string(seconds) + " s");
}

DREAD_REGISTER(PlayerController) {
  r.field("levelLoadFadeObj", &PlayerController::levelLoadFadeObj)
      .field("hitPoints", &PlayerController::hitPoints)
      .field("maximumHitPoints", &PlayerController::maximumHitPoints)
      .field("hasHammer", &PlayerController::hasHammer)
      .field("hasBattery", &PlayerController::hasBattery)
      .field("hasKey", &PlayerController::hasKey)
      .field("keys", &PlayerController::keys)
      .state("dead", &PlayerController::dead)
      .op("ApplyDamage", &PlayerController::ApplyDamage)
      .op("Die", &PlayerController::Die)
      .op("RestartLevel", &PlayerController::RestartLevel)
      .op("AddKey", &PlayerController::AddKey);
}

}  // namespace dread
