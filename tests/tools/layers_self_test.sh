#!/usr/bin/env bash
# The layering check itself: on a small tree of its own, it passes the tree as it
# is and fails on one scratch file of each forbidden kind, naming the file.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tree() {
  rm -rf "$work/t"
  mkdir -p "$work/t"/{host/core,host/files,host/platform,host/testing,flow,playtest,view,app}
  cd "$work/t" || exit 2
  echo '#pragma once' >host/core/yaml.hpp
  echo '#include "host/core/yaml.hpp"' >host/files/content.hpp
  printf '#include "../core/yaml.hpp"\n#include <vector>\n' >host/platform/physics.hpp
  echo '#include "host/platform/physics.hpp"' >host/services.hpp
  echo '#include "host/services.hpp"' >host/runtime.hpp
  echo '#include "host/platform/physics.hpp"' >host/testing/probe.hpp
  echo '#include "host/services.hpp"' >flow/door.cpp
  echo '#include "flow/door.cpp"' >playtest/steps.hpp
  echo '#include "playtest/steps.hpp"' >view/play.hpp
  printf '#include "view/play.hpp"\n#include "host/testing/probe.hpp"\n#include "host/runtime.hpp"\n' >app/main.cpp
}

failures=0
expect() {  # expect STATUS WORDS -- what the check must say
  local want="$1" words="$2" out status
  out=$(bash "$here/layers.sh" --root "$work/t" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || [[ "$out" != *"$words"* ]]; then
    echo "FAIL: expected exit $want and '$words', got exit $status:"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

tree
expect 0 "every include points down"

# Each forbidden kind, one scratch file at a time.
tree; echo '#include "../host/runtime.hpp"' >flow/relative.cpp
expect 1 "flow/relative.cpp:1: error: a behaviour includes host/runtime.hpp"
tree; echo '#include <host/runtime.hpp>' >flow/angled.cpp
expect 1 "flow/angled.cpp:1: error: a behaviour includes host/runtime.hpp"
tree; echo '#include "host/core/../../host/runtime.hpp"' >flow/winding.cpp
expect 1 "flow/winding.cpp:1: error: a behaviour includes host/runtime.hpp"
tree; echo '#include "host/testing/probe.hpp"' >flow/double.cpp
expect 1 "flow/double.cpp:1: error: a behaviour includes host/testing/probe.hpp"
tree; echo '#include "view/play.hpp"' >playtest/window.cpp
expect 1 "playtest/window.cpp:1: error: playtest includes view/play.hpp, which is above it (view)"
tree; echo '#include <playtest/steps.hpp>' >flow/harness.cpp
expect 1 "flow/harness.cpp:1: error: game includes playtest/steps.hpp, which is above it (playtest)"
tree; echo '#include "../files/content.hpp"' >host/core/up.hpp
expect 1 "host/core/up.hpp:1: error: core includes host/files/content.hpp, which is above it (files)"
tree; echo '#include "app/main.cpp"' >view/command.cpp
expect 1 "view/command.cpp:1: error: view includes app/main.cpp, which is above it (app)"
tree; mkdir -p menus; echo '#include "host/services.hpp"' >menus/menu.cpp
expect 1 "menus/menu.cpp: error: the layering check gives no rank to this folder"
tree; printf '#include "host/services.hpp"\nvoid f() { rt().frame(); }\n' >flow/accessor.cpp
expect 1 "flow/accessor.cpp:2: error: a behaviour calls rt()"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) of the layering check went wrong"
  exit 1
fi
echo "layers_self_test: the check passes a sound tree and refuses each forbidden include"
