#pragma once
// Weak handles. Scene objects and components are reached from behaviours through
// Ref<T>: a handle that knows when its target is unset or gone. Using a missing
// target throws MissingReference, which the dispatcher of the current call catches
// and logs, so a content fault stops one call instead of the game.
#include <cstdint>
#include <vector>

namespace dread {

class Object;

// Thrown by Ref<T> when its target is unset or destroyed. `field` names the
// reference (the field name the registry stamped on it) or is null.
struct MissingReference {
  const char* field;
};

struct Handle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t gen = 0;
  friend bool operator==(Handle, Handle) = default;
};

// Every live Object has a slot; a slot's generation changes when its object dies,
// so stale handles resolve to null. One table serves the whole process.
class HandleTable {
 public:
  static Handle acquire(Object* o);
  static void release(Handle h);
  static Object* get(Handle h) noexcept {
    auto& s = slots();
    if (h.index == 0 || h.index >= s.size()) return nullptr;
    const Slot& slot = s[h.index];
    return slot.gen == h.gen ? slot.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t gen = 1;
  };
  static std::vector<Slot>& slots();
  static std::vector<uint32_t>& freeList();
};

// Base of everything a handle can point at (scene objects and components).
class Object {
 public:
  Object() : handle_(HandleTable::acquire(this)) {}
  Object(const Object&) : handle_(HandleTable::acquire(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { HandleTable::release(handle_); }
  Handle handle() const noexcept { return handle_; }

 private:
  Handle handle_;
};

// What every Ref<T> holds, whatever T: the codecs read, copy and name
// references through it without knowing T.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const char* fieldName) : field_(fieldName) {}
  RefBase(const RefBase&) = default;
  // Assignment moves the target only: a field keeps its own name.
  RefBase& operator=(const RefBase& o) noexcept {
    handle_ = o.handle_;
    if (!field_) field_ = o.field_;
    return *this;
  }
  Object* object() const noexcept { return HandleTable::get(handle_); }
  void setObject(Object* target) noexcept { handle_ = target ? target->handle() : Handle{}; }
  void reset() { handle_ = {}; }
  bool isSet() const noexcept { return handle_.index != 0; }  // set once, dead or alive
  Handle handle() const noexcept { return handle_; }
  const char* field() const noexcept { return field_; }
  void setField(const char* f) noexcept { field_ = f; }

 protected:
  [[noreturn]] void missing() const { throw MissingReference{field_}; }

 private:
  Handle handle_{};
  const char* field_ = nullptr;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(T* target) { set(target); }  // NOLINT: implicit by design, Ref<T> r = obj;
  explicit Ref(const char* fieldName) : RefBase(fieldName) {}
  Ref(const Ref&) = default;
  Ref& operator=(const Ref& o) noexcept {
    RefBase::operator=(o);
    return *this;
  }

  T* get() const noexcept { return static_cast<T*>(object()); }
  T* operator->() const { return require(); }
  T& operator*() const { return *require(); }
  // True while the target is set and alive; the one test that never throws.
  explicit operator bool() const noexcept { return get() != nullptr; }
  T* require() const {
    T* t = get();
    if (!t) missing();
    return t;
  }

  void set(T* target) { setObject(target); }
  Ref& operator=(T* target) {
    set(target);
    return *this;
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.handle() == b.handle(); }
};

}  // namespace dread
