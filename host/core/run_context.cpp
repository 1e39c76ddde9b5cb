#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

#include <algorithm>

namespace dread {

RunContext* RunContext::current_ = nullptr;

void RunContext::removeParticipant(FrameParticipant* p) {
  // A hole, not an erase: the frame may be walking the list right now.
  std::replace(participants_.begin(), participants_.end(), p, static_cast<FrameParticipant*>(nullptr));
}

}  // namespace dread
