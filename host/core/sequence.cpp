/*
 * Runs a behaviour's coroutines from one wait to the next and recycles their frames through a pool
 * sorted by size. resume() runs a coroutine until it awaits or ends; an await hands the promise to
 * the current run's scheduler, while an ended or stopped coroutine is unscheduled, unlinked from
 * its owner and destroyed, which gives its memory back. The pool is shared by the whole process
 * and takes no lock.
 */
#include "host/core/sequence.hpp"

#include <cstdlib>
#include <new>
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

namespace {
// Coroutine frames by size class of 64 bytes; freed frames are kept for reuse.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled
struct Pool {
  std::vector<void*> free[kClasses];
  std::size_t made[kClasses] = {};  // frames of each class ever taken from the system
  Pool() {
    for (auto& list : free) list.reserve(64);
  }
  std::size_t systemAllocations = 0;
  std::size_t frames = 0;
  ~Pool() {
    for (auto& list : free)
      for (void* p : list) std::free(p);
  }
};
Pool& pool() {
  static Pool p;
  return p;
}
}  // namespace

void* SequencePromise::operator new(std::size_t n) {
  // Rounds up to whole 64-byte units: 100 bytes gives (100 + 63) / 64 = 2, a 128-byte block.
  // operator delete must compute the same class from the same size.
  std::size_t c = (n + kClass - 1) / kClass;
  Pool& p = pool();
  ++p.frames;
  if (c < kClasses && !p.free[c].empty()) {
    void* mem = p.free[c].back();
    p.free[c].pop_back();
    return mem;
  }
  ++p.systemAllocations;
  void* mem = std::malloc(c < kClasses ? c * kClass : n);
  if (!mem) throw std::bad_alloc();
  // The free list has room for every frame of its class, so giving one back never allocates.
  if (c < kClasses && p.free[c].capacity() < ++p.made[c]) p.free[c].reserve(2 * p.made[c]);
  return mem;
}

void SequencePromise::operator delete(void* mem, std::size_t n) noexcept {
  std::size_t c = (n + kClass - 1) / kClass;
  Pool& p = pool();
  --p.frames;
  if (c < kClasses) {
    p.free[c].push_back(mem);
    return;
  }
  std::free(mem);
}

SequencePoolStats sequencePoolStats() { return {pool().systemAllocations, pool().frames}; }

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

void SequencePromise::unhandled_exception() {
  RunContext* r = RunContext::currentOrNull();
  if (!r || !owner) return;
  try {
    // Rethrows the exception in flight so the handlers can sort it by type. Returning normally
    // takes the coroutine to its final suspend, where resume() finds it done and frees it.
    throw;
  } catch (const MissingReference& m) {
    r->reportMissing(*owner, m.field, "sequence");
  } catch (const std::exception& e) {
    r->reportFault(*owner, e.what(), "sequence");
  } catch (...) {
    r->reportFault(*owner, "unknown fault", "sequence");
  }
}

void SequencePromise::finish(std::coroutine_handle<SequencePromise> h) noexcept {
  SequencePromise& p = h.promise();
  if (p.owner) {
    if (p.prev) p.prev->next = p.next;
    else p.owner->sequences_ = p.next;
    if (p.next) p.next->prev = p.prev;
  }
  p.owner = nullptr;
  p.prev = p.next = nullptr;
  // The promise lives inside the frame, so its links are used before this call and p dangles after
  // it.
  h.destroy();
}

void SequencePromise::resume(std::coroutine_handle<SequencePromise> h) {
  SequencePromise& p = h.promise();
  p.running = true;
  h.resume();
  p.running = false;
  if (h.done() || p.stopRequested) {
    // The scheduler may still hold this promise, so it has to let go before finish() frees it.
    if (RunContext* r = RunContext::currentOrNull()) r->unschedule(p);
    finish(h);
  }
}

namespace {
double now(const RunContext& r) { return r.time.inFixedStep ? r.time.fixedTime : r.time.time; }
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<SequencePromise> h) {
  SequencePromise& p = h.promise();
  if (p.stopRequested) return;  // the resumer frees it
  RunContext& r = RunContext::current();
  // At game time 2.0, a wait of 0.5 wakes at 2.5; in a physics step the sum starts from fixedTime.
  r.schedule(p, now(r) + seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<SequencePromise> h) {
  SequencePromise& p = h.promise();
  if (p.stopRequested) return;
  RunContext& r = RunContext::current();
  r.scheduleNextFrame(p);
}

}  // namespace dread
