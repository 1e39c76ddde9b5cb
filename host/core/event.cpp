#include "host/core/event.hpp"

#include "host/core/behaviour.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

void Event::raiseWith(const float* value) const {
  RunContext& r = RunContext::current();
  // A listener may change the list (a copy that wires itself); index, don't iterate.
  for (size_t i = 0; i < listeners.size(); ++i) {
    const Listener& l = listeners[i];
    Behaviour* t = l.target.get();
    if (!t || !l.op) {
      r.warn("Missing reference: the listener " + l.text + " is gone; skipped");
      continue;
    }
    if (l.dynamic && value) {
      OpArg a = l.arg;
      a.f = *value;
      r.invoke(*t, *l.op, a);
    } else {
      r.invoke(*t, *l.op, l.arg);
    }
  }
}

}  // namespace dread
