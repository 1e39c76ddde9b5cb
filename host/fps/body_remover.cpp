#include "host/fps/body_remover.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/services.hpp"

namespace dread {

void RemoveBody::onEnable() { enabledAt = Time::time(); }

void RemoveBody::update() {
  if (removed || Time::time() + 1e-6 < enabledAt + static_cast<double>(bodyStayTime)) return;
  removed = true;
  // Collected first: a call may add components to the object.
  std::vector<Ref<Behaviour>> own;
  for (auto& c : gameObject().components()) own.emplace_back(c.get());
  for (auto& ref : own)
    if (Behaviour* b = ref.get())
      if (const OpInfo* op = b->type().op("resetDissolveMaterial", ArgKind::None)) rt().invoke(*b, *op, OpArg{});
  rt().destroy(gameObject());
}

DREAD_REGISTER(RemoveBody) {
  r.field("bodyStayTime", &RemoveBody::bodyStayTime)
      .state("removed", &RemoveBody::removed);
}

}  // namespace dread
