#include "missions/items.hpp"

#include "missions/taking.hpp"

namespace dread::game {

using missions::ItemRow;

// The family as a table: whether the use button must be held, the sound field,
// the wait before the object goes, and the animation trigger (only a rescued
// civilian has one). Every class but BombDefuse reacts while a body stays in its
// volume; BombDefuse reacts when one enters.
namespace {
// clang-format off
const ItemRow<AmmoCollect>      kAmmoCollect     {.useHeld = true,  .soundName = "ammoSound",      .sound = &AmmoCollect::ammoSound,           .wait = 1.0};
const ItemRow<BombDefuse>       kBombDefuse      {.useHeld = false, .soundName = "bombSound",      .sound = &BombDefuse::bombSound,            .wait = 0.05};
const ItemRow<BriefcaseCollect> kBriefcaseCollect{.useHeld = true,  .soundName = "briefcaseSound", .sound = &BriefcaseCollect::briefcaseSound, .wait = 0.1};
const ItemRow<FoodCollect>      kFoodCollect     {.useHeld = true,  .soundName = "foodSound",      .sound = &FoodCollect::foodSound,           .wait = 1.0};
const ItemRow<FuseCollect>      kFuseCollect     {.useHeld = true,  .soundName = "fuseSound",      .sound = &FuseCollect::fuseSound,           .wait = 0.1};
const ItemRow<GasCollect>       kGasCollect      {.useHeld = true,  .soundName = "gasSound",       .sound = &GasCollect::gasSound,             .wait = 1.0};
const ItemRow<MissionCollect>   kMissionCollect  {.useHeld = true,  .soundName = "ammoSound",      .sound = &MissionCollect::ammoSound,        .wait = 0.1};
const ItemRow<PageCollect>      kPageCollect     {.useHeld = true,  .soundName = "PageSound",      .sound = &PageCollect::PageSound,           .wait = 0.1};
const ItemRow<TeddyCollect>     kTeddyCollect    {.useHeld = true,  .soundName = "teddySound",     .sound = &TeddyCollect::teddySound,         .wait = 0.1};
const ItemRow<SaveCivilian>     kSaveCivilian    {.useHeld = true,  .soundName = "saveSound",      .sound = &SaveCivilian::saveSound,          .wait = 3.0,
                                                  .animator = &SaveCivilian::animator};
// clang-format on
}  // namespace

#define MISSION_ITEM(Class, hook)                                                                        \
  void Class::start() { missions::startItem(*this, k##Class); }                                          \
  void Class::hook(dread::GameObject& other) { missions::bodyInVolume(*this, k##Class, other); }         \
  dread::Sequence Class::waitForAnim() { return missions::destroyAfter(*this, k##Class.wait); }          \
  DREAD_REGISTER(Class) { missions::describeItem(r, k##Class); }

MISSION_ITEM(AmmoCollect, onTriggerStay)
MISSION_ITEM(BombDefuse, onTriggerEnter)
MISSION_ITEM(BriefcaseCollect, onTriggerStay)
MISSION_ITEM(FoodCollect, onTriggerStay)
MISSION_ITEM(FuseCollect, onTriggerStay)
MISSION_ITEM(GasCollect, onTriggerStay)
MISSION_ITEM(MissionCollect, onTriggerStay)
MISSION_ITEM(PageCollect, onTriggerStay)
MISSION_ITEM(TeddyCollect, onTriggerStay)
MISSION_ITEM(SaveCivilian, onTriggerStay)

}  // namespace dread::game
