#include "story/interaction_script.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/names.hpp"
#include "host/core/registry.hpp"
#include "host/platform/physics.hpp"
#include "host/services.hpp"
#include "story/door_script.hpp"
#include "story/drawer.hpp"
#include "story/radio.hpp"

namespace dread::game {

namespace {
TagId doorTag() {
  static const TagId t = internTag("Door");
  return t;
}
TagId drawerTag() {
  static const TagId t = internTag("Drawer");
  return t;
}
TagId radioTag() {
  static const TagId t = internTag("Radio");
  return t;
}

// The behaviour on the hit volume's own object, or a missing reference naming it.
template <class B>
B& onVolume(GameObject& volumeObject, const char* what) {
  Ref<B> b(what);
  b = volumeObject.get<B>();
  return *b;
}
}  // namespace

void InteractionScript::update() {
  const GameObject& eye = gameObject();
  RaycastHit hit;
  if (!Physics::Raycast(eye.position(), eye.forward(), hit, kReach, kDefaultRaycastLayers, QueryTriggers::Ignore)) {
    handIconObject->SetActive(false);
    Crosshair->SetActive(true);
    looking = false;
    return;
  }
  // The tag is the body's object's (the volume's own where it has no body);
  // any other tag leaves the icon, the crosshair and `looking` as they are.
  const TagId tag = hit.object->tagId();
  if (tag == doorTag() || tag == drawerTag() || tag == radioTag()) {
    handIconObject->SetActive(true);
    Crosshair->SetActive(false);
    looking = true;
  }
  if (!Controls::GetButtonDown(names::kUse)) return;
  // A fault inside the used door or radio is reported as theirs.
  GameObject& used = *hit.colliderObject;
  if (tag == doorTag()) {
    DoorScript& door = onVolume<DoorScript>(used, "DoorScript (on the used door's volume)");
    Calls::Guarded(door, "use", [&door] { door.ChangeDoorState(); });
  }
  if (tag == drawerTag()) {
    Drawer& d = onVolume<Drawer>(used, "Drawer (on the used drawer's volume)");
    d.isOpen = !d.isOpen;
  }
  if (tag == radioTag()) {
    Radio& radio = onVolume<Radio>(used, "Radio (on the used radio's volume)");
    Calls::Guarded(radio, "use", [&radio] { radio.ChangeRadioState(); });
  }
}

DREAD_REGISTER(InteractionScript) {
  r.searchesTag(tagName(doorTag())).searchesTag(tagName(drawerTag())).searchesTag(tagName(radioTag())).field(DREAD_NAMED(InteractionScript, looking).help("true while the ray rests on a door, drawer or radio (see the rule below)"))
      .field(DREAD_NAMED(InteractionScript, handIconObject).help("the hand icon on the display"))
      .field(DREAD_NAMED(InteractionScript, Crosshair).help("the crosshair on the display"));
}
DREAD_DESCRIBE(InteractionScript, "The use ray: shows the hand icon on doors, drawers and radios in reach and uses them on Use.")

}  // namespace dread::game
