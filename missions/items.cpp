/*
 * Defines ten mission items from one table row and one macro line each, so the classes differ in
 * data and not in code. start stores the item's volume, and its animator where the row names one.
 * The trigger hook then hands the touching body to bodyInVolume, which returns without changing
 * anything unless the row's button rule and the player tag both pass. A take switches the volume
 * off, starts waitForAnim, plays the clip and raises onDie. waitForAnim destroys the object once
 * the row's wait is over. The rows are const and shared; what changes during play lives in the
 * item itself.
 */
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
const ItemRow<AmmoCollect>      kAmmoCollect     {.useHeld = true,  .sound = DREAD_NAMED(AmmoCollect, ammoSound).help("clip played where the item lies when it is taken"), .wait = 1.0};
// The 0.05 second wait delays only the destruction. The clip and onDie come in the same call that
// switches the volume off.
const ItemRow<BombDefuse>       kBombDefuse      {.useHeld = false, .sound = DREAD_NAMED(BombDefuse, bombSound).help("clip played where the bomb lies when it is defused"), .wait = 0.05};
// A short wait does not tie the clip to the item: it is started at a position, not on the object
// about to be destroyed.
const ItemRow<BriefcaseCollect> kBriefcaseCollect{.useHeld = true,  .sound = DREAD_NAMED(BriefcaseCollect, briefcaseSound).help("clip played where the briefcase lies when it is taken"), .wait = 0.1};
const ItemRow<FoodCollect>      kFoodCollect     {.useHeld = true,  .sound = DREAD_NAMED(FoodCollect, foodSound).help("clip played where the food lies when it is taken"), .wait = 1.0};
const ItemRow<FuseCollect>      kFuseCollect     {.useHeld = true,  .sound = DREAD_NAMED(FuseCollect, fuseSound).help("clip played where the fuse lies when it is taken"), .wait = 0.1};
const ItemRow<GasCollect>       kGasCollect      {.useHeld = true,  .sound = DREAD_NAMED(GasCollect, gasSound).help("clip played where the can lies when it is taken"), .wait = 1.0};
// ammoSound here is MissionCollect's own member. The row type binds the member pointer to its
// class, so the field of the same name in AmmoCollect is a separate one.
const ItemRow<MissionCollect>   kMissionCollect  {.useHeld = true,  .sound = DREAD_NAMED(MissionCollect, ammoSound).help("clip played where the item lies when it is taken"), .wait = 0.1};
const ItemRow<PageCollect>      kPageCollect     {.useHeld = true,  .sound = DREAD_NAMED(PageCollect, PageSound).help("clip played where the page lies when it is taken"), .wait = 0.1};
const ItemRow<TeddyCollect>     kTeddyCollect    {.useHeld = true,  .sound = DREAD_NAMED(TeddyCollect, teddySound).help("clip played where the bear lies when it is taken"), .wait = 0.1};
// Naming an animator turns on three steps that a null pointer skips in the other rows: startItem
// fetches it, bodyInVolume fires "IsHappy" on it, and describeItem lists it as a field. The object
// stays for 3 seconds after that trigger, while onDie is raised at once.
const ItemRow<SaveCivilian>     kSaveCivilian    {.useHeld = true,  .sound = DREAD_NAMED(SaveCivilian, saveSound).help("clip played where the civilian stands when saved"), .wait = 3.0,
                                                  .animator = DREAD_NAMED(SaveCivilian, animator).help("the civilian's animator, told the civilian is saved")};
// clang-format on
}  // namespace

// k##Class pastes the row's name, so a row must be called k plus the class name and stand above
// its use: AmmoCollect reads kAmmoCollect. The hook argument becomes the name of the member
// defined, so the class must declare that handler. waitForAnim has to remain a member because
// bodyInVolume starts the sequence through it.
#define MISSION_ITEM(Class, hook)                                                                        \
  void Class::start() { missions::startItem(*this, k##Class); }                                          \
  void Class::hook(dread::GameObject& other) { missions::bodyInVolume(*this, k##Class, other); }         \
  dread::Sequence Class::waitForAnim() { return missions::destroyAfter(*this, k##Class.wait); }          \
  DREAD_REGISTER(Class) { missions::describeItem(r, k##Class); }

// The stay hook suits the rows that need the button: a player who walks in first and presses Use
// later is still noticed, whereas an enter hook would test the button only on entry.
MISSION_ITEM(AmmoCollect, onTriggerStay)
DREAD_DESCRIBE(AmmoCollect, "An ammunition item: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(BombDefuse, onTriggerEnter)
DREAD_DESCRIBE(BombDefuse, "A bomb defused by pressing Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(BriefcaseCollect, onTriggerStay)
DREAD_DESCRIBE(BriefcaseCollect, "A briefcase item: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(FoodCollect, onTriggerStay)
DREAD_DESCRIBE(FoodCollect, "A food item: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(FuseCollect, onTriggerStay)
DREAD_DESCRIBE(FuseCollect, "A fuse item: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(GasCollect, onTriggerStay)
DREAD_DESCRIBE(GasCollect, "A gasoline can: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(MissionCollect, onTriggerStay)
DREAD_DESCRIBE(MissionCollect, "A mission item: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(PageCollect, onTriggerStay)
DREAD_DESCRIBE(PageCollect, "A diary page: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(TeddyCollect, onTriggerStay)
DREAD_DESCRIBE(TeddyCollect, "A teddy bear item: taken by holding Use in its volume; plays its sound, raises onDie and goes.")
MISSION_ITEM(SaveCivilian, onTriggerStay)
DREAD_DESCRIBE(SaveCivilian, "A civilian saved by holding Use in its volume; plays its sound, raises onDie and goes after 3 seconds.")

}  // namespace dread::game
