#pragma once
// A hash of a run's whole state, for traces: two runs of one playtest (two builds, two machines)
// that part are found at the first hash record that differs, not only where their printed
// timelines first differ, which may be much later or never.
#include <cstdint>

#include "host/core/timeline.hpp"

namespace dread {

class Runtime;

// Traces carry a hash record every this many frames.
inline constexpr int64_t kStateHashFrames = 30;

// Every object of the scene in hierarchy order (templates too): its name, whether it is active
// (itself and in the hierarchy), its local position, rotation and scale, and each behaviour's type
// and enabled flag; for a rigid body its velocity, angular velocity and whether it sleeps. Then
// every stored preference, key and value. Floats are hashed by their bits, so a difference in the
// last bit shows. 64-bit FNV-1a. Reads only.
uint64_t stateHash(Runtime& rt);

// The trace record of it: kind "hash", subject the scene, data {"state": 16 hex digits}.
TimelineEvent stateHashRecord(Runtime& rt);

}  // namespace dread
