// Crash-safety helper for store_kill.sh.
//   store_kill_child PATH              commits n, s, f together forever, printing each committed n
//   store_kill_child --check PATH LAST checks that the store holds one whole commit, LAST or the next
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/platform/store.hpp"

namespace {

std::string text(int32_t i) { return "value " + std::to_string(i); }
float half(int32_t i) { return static_cast<float>(i) * 0.5f; }

int run(const std::string& path) {
  dread::Store store(path, [](std::string_view line) {
    std::fprintf(stderr, "warning: %.*s\n", static_cast<int>(line.size()), line.data());
  });
  // Continue from whatever the last round left, so every round starts by recovering a killed file.
  for (int32_t i = store.GetInt("n", 0) + 1;; ++i) {
    store.SetInt("n", i);
    store.SetString("s", text(i));
    store.SetFloat("f", half(i));
    store.commit();
    if (store.dirty()) return 1;  // the commit failed; the warning says why
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
}

int check(const std::string& path, int32_t last) {
  int warnings = 0;
  dread::Store store(path, [&](std::string_view line) {
    ++warnings;
    std::fprintf(stderr, "warning: %.*s\n", static_cast<int>(line.size()), line.data());
  });
  const int32_t n = store.GetInt("n", -1);
  const std::string s = store.GetString("s", "<missing>");
  const float f = store.GetFloat("f", -1.0f);
  // The child prints after its commit returns, so the kill may land between the two.
  const bool ok = warnings == 0 && (n == last || n == last + 1) && s == text(n) && f == half(n);
  std::printf("%s: printed %d, stored n=%d s=\"%s\" f=%g\n", ok ? "ok" : "FAIL", last, n, s.c_str(),
              static_cast<double>(f));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return run(argv[1]);
  if (argc == 4 && std::string_view(argv[1]) == "--check") return check(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: %s PATH | --check PATH LAST\n", argv[0]);
  return 2;
}
