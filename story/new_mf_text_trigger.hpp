#pragma once
// A placeholder that levels still carry: it does nothing, before its first
// frame or at any frame.
#include "host/core/behaviour.hpp"

namespace dread::game {

class NewMFTextTrigger : public Behaviour {};

}  // namespace dread::game
