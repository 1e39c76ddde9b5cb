/*
 * Registers the behaviour with an empty body, so it exposes no fields.
 */
#include "story/new_mf_text_trigger.hpp"

#include "host/core/registry.hpp"

namespace dread::game {

DREAD_REGISTER(NewMFTextTrigger) {}
DREAD_DESCRIBE(NewMFTextTrigger, "A placeholder that does nothing.")

}  // namespace dread::game
