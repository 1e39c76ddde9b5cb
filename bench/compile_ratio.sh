#!/usr/bin/env bash
# What registering costs a behaviour file to compile: the median time of
# flow/call_to_end_trigger.cpp (one field, one hook) against a file holding only
# a trivial behaviour that includes host/core/behaviour.hpp, both with the
# project's flags and no precompiled header, side by side in one run.
# Usage: bench/compile_ratio.sh [TREE...] [-n RUNS]   (default: this tree, 9 runs)
# Several trees (another checkout, an older commit's worktree) are measured in the same run.
set -euo pipefail
runs=9
trees=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    *) trees+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
[ ${#trees[@]} -eq 0 ] && trees=("$(cd "$(dirname "$0")/.." && pwd)")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/trivial.cpp" <<'CPP'
#include "host/core/behaviour.hpp"

namespace dread::game {

class Trivial : public Behaviour {
 public:
  void update() override { ++frames; }
  int frames = 0;
};

}  // namespace dread::game
CPP
cxx=${CXX:-c++}
flags=(-DGLM_ENABLE_EXPERIMENTAL -DGLM_FORCE_RADIANS -isystem /usr/include/bullet -isystem /usr/include/stb -O2 -g -DNDEBUG
       -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror -Wno-restrict -Wno-stringop-overflow -std=c++20)
ms() {  # TREE FILE: milliseconds to compile FILE against TREE
  local start=$(date +%s%N)
  "$cxx" "${flags[@]}" -I"$1" -c "$2" -o "$work/out.o"
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
declare -A file trivial
for r in $(seq "$runs"); do
  for t in "${trees[@]}"; do
    file[$t]+="$(ms "$t" "$t/flow/call_to_end_trigger.cpp") "
    trivial[$t]+="$(ms "$t" "$work/trivial.cpp") "
  done
done
for t in "${trees[@]}"; do
  a=$(tr ' ' '\n' <<<"${file[$t]}" | grep . | median)
  b=$(tr ' ' '\n' <<<"${trivial[$t]}" | grep . | median)
  printf '%s: call_to_end_trigger.cpp %d ms, trivial behaviour %d ms, ratio %s\n' "$t" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN{printf "%.1f", a/b}')"
done
