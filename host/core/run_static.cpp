/*
 * Keeps a process-wide list, built on first use so statics can enlist before main, and resets its
 * entries in enlistment order.
 */
#include "host/core/run_static.hpp"

#include <vector>

namespace dread {

namespace {
struct Enlisted {
  void* self;
  void (*reset)(void*);
};
std::vector<Enlisted>& runStatics() {
  static std::vector<Enlisted> v;
  return v;
}
}  // namespace

void enlistRunStatic(void* self, void (*reset)(void*)) { runStatics().push_back({self, reset}); }
void resetRunStatics() {
  for (auto& e : runStatics()) e.reset(e.self);
}

}  // namespace dread
