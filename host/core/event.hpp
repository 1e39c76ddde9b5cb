#pragma once
// Scene events: a field whose listeners (public operations of behaviours, wired
// in the scene file) are called in order when the event is raised.
#include <string>
#include <vector>

#include "host/core/handle.hpp"
#include "host/core/ops.hpp"

namespace dread {

class Behaviour;

struct Listener {
  Ref<Behaviour> target;
  const OpInfo* op = nullptr;
  OpArg arg;
  std::string text;  // "Path/Type.Op" as written, for messages and checks
  bool dynamic = false;  // takes the raiser's value (sliders) instead of a written argument
};

class Event {
 public:
  // Calls every listener in order. A listener whose target is gone is skipped with
  // a log line; a fault inside one listener does not keep the next from running.
  void raise() const { raiseWith(nullptr); }
  // `value`, when given, goes to the listeners that take the raiser's value.
  void raiseWith(const float* value) const;
  std::vector<Listener> listeners;
  bool empty() const { return listeners.empty(); }
};

}  // namespace dread
