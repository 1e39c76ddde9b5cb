#pragma once
// Timed sequences: C++20 coroutines owned by one behaviour. They wait scaled
// seconds or one frame between steps, resume after the frame's per-frame hooks,
// and end with their behaviour's object. Frames come from a pool, so starting a
// sequence allocates nothing once the pool is warm, and resuming never does.
#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace dread {

class Behaviour;
struct SequencePromise;

class Sequence {
 public:
  using promise_type = SequencePromise;
  explicit Sequence(std::coroutine_handle<SequencePromise> h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence();
  std::coroutine_handle<SequencePromise> release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  std::coroutine_handle<SequencePromise> h_;
};

struct SequencePromise {
  Behaviour* owner = nullptr;
  SequencePromise* prev = nullptr;  // in the owner's list
  SequencePromise* next = nullptr;
  uint32_t schedSlot = UINT32_MAX;  // entry in the scheduler while waiting
  bool running = false;
  bool stopRequested = false;

  static void* operator new(std::size_t n);
  static void operator delete(void* p, std::size_t n) noexcept;

  Sequence get_return_object() {
    return Sequence(std::coroutine_handle<SequencePromise>::from_promise(*this));
  }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  // Detaches from the owner and frees the frame (the coroutine must be suspended).
  static void finish(std::coroutine_handle<SequencePromise> h) noexcept;
  // Runs the coroutine to its next wait; frees it if it ended or was stopped meanwhile.
  static void resume(std::coroutine_handle<SequencePromise> h);
};

// co_await wait(seconds): resumes in the first frame, after the per-frame hooks,
// at which the scaled game time has reached the time of the await plus `seconds`.
// Never resumes in the frame in which it began waiting.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<SequencePromise> h);
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) { return {seconds}; }

// co_await nextFrame(): resumes in the next frame's sequence pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<SequencePromise> h);
  void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

// Pool statistics, for benchmarks.
struct SequencePoolStats {
  std::size_t systemAllocations;
  std::size_t frames;
};
SequencePoolStats sequencePoolStats();

}  // namespace dread
