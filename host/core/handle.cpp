/*
 * Hands out and recycles the slots behind weak handles, so that a handle kept past its object's
 * death resolves to null.
 */
#include "host/core/handle.hpp"

namespace dread {

std::vector<HandleTable::Slot>& HandleTable::slots() {
  static std::vector<Slot> s(1);  // slot 0 stays empty
  return s;
}
std::vector<uint32_t>& HandleTable::freeList() {
  static std::vector<uint32_t> f;
  return f;
}

Handle HandleTable::acquire(Object* o) {
  auto& s = slots();
  auto& f = freeList();
  uint32_t index;
  if (!f.empty()) {
    index = f.back();
    f.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].object = o;
  return {index, s[index].gen};
}

void HandleTable::release(Handle h) {
  auto& s = slots();
  // A second release of the same handle fails the generation test, so a slot can't be listed as
  // free twice.
  if (h.index == 0 || h.index >= s.size() || s[h.index].gen != h.gen) return;
  s[h.index].object = nullptr;
  ++s[h.index].gen;
  freeList().push_back(h.index);
}

}  // namespace dread
