/*
 * Keeps a behaviour's enabled flag and its linked list of running sequences. startSequence takes
 * over a coroutine, links it and runs its first step; stopAllSequences or the destructor ends it.
 * Enabled changes reach the run context only while the object is active in the hierarchy.
 */
#include "host/core/behaviour.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

namespace dread {

// The other members take their defaults, so a copy starts with no object, not awoken and without
// sequences.
Behaviour::Behaviour(const Behaviour& o) : Object(o), type_(o.type_), enabled_(o.enabled_) {}

Behaviour::~Behaviour() {
  // Sequences end with their behaviour.
  while (sequences_) {
    SequencePromise* p = sequences_;
    // Unscheduled before it is finished, while the promise is still valid. The loop relies on
    // finish unlinking the head.
    if (RunContext* r = RunContext::currentOrNull()) r->unschedule(*p);
    SequencePromise::finish(std::coroutine_handle<SequencePromise>::from_promise(*p));
  }
}

const std::string& Behaviour::typeName() const { return type_->name; }

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  RunContext* rt = RunContext::currentOrNull();
  if (rt && rt->timeline.enabled() && gameObject_ && gameObject_->scene() && gameObject_->scene()->live())
    rt->timeline.emit("enabled", gameObject_->path() + "/" + typeName(), e ? "true" : "false", e);
  if (gameObject_ && gameObject_->activeInHierarchy())
    if (RunContext* r = RunContext::currentOrNull()) r->behaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Behaviour::startSequence(Sequence s) {
  auto h = s.release();
  if (!h) return;
  SequencePromise& p = h.promise();
  RunContext* r = RunContext::currentOrNull();
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_ || !r) {
    // Like the engines: a sequence cannot start on an inactive object.
    if (r) r->warn(typeName() + ": a sequence cannot start on the inactive object '" +
                   (gameObject_ ? gameObject_->path() : std::string("?")) + "'");
    // release() gave up ownership, so the coroutine must be destroyed here.
    h.destroy();
    return;
  }
  // Linked before the first step runs, so a stopAllSequences call from inside that step finds it.
  p.owner = this;
  p.next = sequences_;
  if (sequences_) sequences_->prev = &p;
  sequences_ = &p;
  SequencePromise::resume(h);
}

void Behaviour::stopAllSequences() {
  RunContext* r = RunContext::currentOrNull();
  SequencePromise* p = sequences_;
  while (p) {
    // Read first, since finishing p may free it.
    SequencePromise* next = p->next;
    if (p->running) {
      p->stopRequested = true;  // ends when it next suspends
    } else {
      if (r) r->unschedule(*p);
      SequencePromise::finish(std::coroutine_handle<SequencePromise>::from_promise(*p));
    }
    p = next;
  }
}

int Behaviour::runningSequences() const {
  int n = 0;
  // Sequences asked to stop stay linked until they suspend, but no longer count.
  for (SequencePromise* p = sequences_; p; p = p->next)
    if (!p->stopRequested) ++n;
  return n;
}

}  // namespace dread
