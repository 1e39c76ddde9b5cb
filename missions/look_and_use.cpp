/*
 * Builds three look-and-use classes from a row and a macro line each. update passes the object and
 * its row to lookFrame, which casts the ray, sets the icon and looking, and takes the object if
 * Use is held.
 */
#include "missions/look_and_use.hpp"

#include "missions/looking.hpp"

namespace dread::game {

using missions::LookRow;

namespace {
// clang-format off
const LookRow<FuseRaycast>     kFuseRaycast    {internTag("Fuse"),      DREAD_NAMED(FuseRaycast, fuseSound).help("clip played where the fuse lies when it is taken")};
// This row and the next match the same tag, but each class keeps its own clip, icon, looking flag
// and onDie.
const LookRow<MissionRaycast>  kMissionRaycast {internTag("Objective"), DREAD_NAMED(MissionRaycast, objSound).help("clip played where the objective lies when it is taken")};
const LookRow<ObjectiveScript> kObjectiveScript{internTag("Objective"), DREAD_NAMED(ObjectiveScript, objSound).help("clip played where the objective lies when it is taken")};
// clang-format on
}  // namespace

// The row is found by name, so a new class needs a row called k plus its name above this macro's
// use.
#define LOOK_AND_USE(Class)                                              \
  void Class::update() { missions::lookFrame(*this, k##Class); }         \
  DREAD_REGISTER(Class) { missions::describeLook(r, k##Class); }

LOOK_AND_USE(FuseRaycast)
DREAD_DESCRIBE(FuseRaycast, "A fuse taken by looking at it: shows the hand icon while the view meets an object tagged \"Fuse\", and Use takes it.")
LOOK_AND_USE(MissionRaycast)
DREAD_DESCRIBE(MissionRaycast, "An objective taken by looking at it: shows the hand icon while the view meets an object tagged \"Objective\", and Use takes it.")
LOOK_AND_USE(ObjectiveScript)
DREAD_DESCRIBE(ObjectiveScript, "An objective taken by looking at it: shows the hand icon while the view meets an object tagged \"Objective\", and Use takes it.")

}  // namespace dread::game
