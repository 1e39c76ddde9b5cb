#pragma once
// Names that the game and the first-person framework both rely on: tags borne
// by objects, the virtual input the controls drive and the operations the use
// action calls by name. Written once here so that a rename cannot split them.
#include <string_view>

#include "host/core/gameobject.hpp"

namespace dread {

namespace names {

// Tags
inline constexpr char kPlayer[] = "Player";          // the player's body
inline constexpr char kUsable[] = "Usable";          // what the use action acts on
inline constexpr char kMainCamera[] = "MainCamera";  // the camera that is Camera::main()

// Virtual buttons and axes
inline constexpr char kUse[] = "Use";
inline constexpr char kFire[] = "Fire";
inline constexpr char kReload[] = "Reload";
inline constexpr char kSwitchWeapon[] = "Weapon";
inline constexpr char kMouseX[] = "Mouse X";
inline constexpr char kMouseY[] = "Mouse Y";
inline constexpr char kHorizontal[] = "Horizontal";
inline constexpr char kVertical[] = "Vertical";

// Operations the use action calls by name on a used object
inline constexpr char kPickUpItem[] = "PickUpItem";
inline constexpr char kActivateObject[] = "ActivateObject";

}  // namespace names

// The tags above, interned once.
inline TagId playerTag() {
  static const TagId t = internTag(names::kPlayer);
  return t;
}
inline TagId usableTag() {
  static const TagId t = internTag(names::kUsable);
  return t;
}
inline TagId mainCameraTag() {
  static const TagId t = internTag(names::kMainCamera);
  return t;
}

}  // namespace dread
