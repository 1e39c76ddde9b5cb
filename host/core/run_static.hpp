#pragma once

namespace dread {

// A class-wide counter: a static that lives for the whole run of the app (it
// survives scene loads) and is put back to its default only when a new,
// independent run begins, so runs in one process (tests) stay independent.
template <class T>
class RunStatic {
 public:
  explicit RunStatic(T initial) : initial_(initial), value_(initial) { enlist(this, &reset); }
  operator T() const { return value_; }  // NOLINT: reads like the plain static it stands for
  RunStatic& operator=(T v) {
    value_ = v;
    return *this;
  }
  RunStatic& operator+=(T v) {
    value_ += v;
    return *this;
  }
  T& value() { return value_; }

 private:
  static void reset(void* self) {
    auto* s = static_cast<RunStatic*>(self);
    s->value_ = s->initial_;
  }
  T initial_;
  T value_;
  static void enlist(void* self, void (*fn)(void*));
};
void enlistRunStatic(void* self, void (*reset)(void*));
void resetRunStatics();
template <class T>
void RunStatic<T>::enlist(void* self, void (*fn)(void*)) {
  enlistRunStatic(self, fn);
}

}  // namespace dread
