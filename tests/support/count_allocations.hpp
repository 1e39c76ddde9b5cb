#pragma once
// Replaces the global allocation functions (every form: plain, array, nothrow, aligned) with ones
// that count each allocation of the calling thread, so that a benchmark or a tool can say how many a stretch of code made. Include it in
// exactly one source file of a program (the replacement is the program's own), and never in the
// game: malloc and free pair up by design.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace dread::counting {

// Of the calling thread only: a store's writer thread works beside the frames, not in them.
inline thread_local size_t allocations = 0;
// While set, the next allocation of this thread stops the process (SIGTRAP), for a backtrace.
inline thread_local bool trapping = false;

}  // namespace dread::counting

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++dread::counting::allocations;
  if (dread::counting::trapping) __builtin_trap();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
  ++dread::counting::allocations;
  if (dread::counting::trapping) __builtin_trap();
  const auto align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
