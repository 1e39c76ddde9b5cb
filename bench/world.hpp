#pragma once
// What every benchmark stands on: a runtime over an empty content folder and a
// store in memory, so that no run reads or writes a file.
#include "host/files/content.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

namespace dread::bench {

struct World {
  Content content;
  Store store{":memory:"};
  Runtime rt;
  explicit World(RunSettings settings = {}) : rt(content, store, settings) {}
};

}  // namespace dread::bench
