/*
 * Counts game time from the latest enabling and, once the stay is over, gives the object's
 * behaviours a last call and destroys the object.
 */
#include "host/fps/body_remover.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

void RemoveBody::onEnable() { enabledAt = RunContext::current().time.now(); }

void RemoveBody::update() {
  // The 1e-6 absorbs rounding: enabled at 10 with a stay of 15, the body goes at the first update
  // from about 25 on. The flag keeps a later update from repeating the removal.
  if (removed || RunContext::current().time.now() + 1e-6 < enabledAt + static_cast<double>(bodyStayTime)) return;
  removed = true;
  // Collected first: a call may add components to the object.
  std::vector<Ref<Behaviour>> own;
  for (auto& c : gameObject().components()) own.emplace_back(c.get());
  for (auto& ref : own)
    if (Behaviour* b = ref.get())
      if (const OpInfo* op = b->type().op("resetDissolveMaterial", ArgKind::None)) RunContext::current().invoke(*b, *op, OpArg{});
  RunContext::current().destroy(gameObject());
}

DREAD_REGISTER(RemoveBody) {
  r.field(DREAD_NAMED(RemoveBody, bodyStayTime).help("seconds the body stays before it is removed"))
      .state(DREAD_NAMED(RemoveBody, removed).help("whether the body has been removed"));
}
DREAD_DESCRIBE(RemoveBody, "Removes a dead body after bodyStayTime seconds, resetting its dissolve material just before.")

}  // namespace dread
