#include "host/fps/edge_climb.hpp"

#include "host/core/registry.hpp"

namespace dread {

DREAD_REGISTER(EdgeClimb) { r.field("climbSpeed", &EdgeClimb::climbSpeed); }

}  // namespace dread
