#!/usr/bin/env bash
# The quit buttons of the main menu and the slide screen: the app is asked to
# quit in the frame of the tap, and the run ends there instead of at `until`.
set -uo pipefail
bin="$1/dread"
flow="$(cd "$(dirname "$0")/../.." && pwd)/content/scenarios/flow"
fail() { echo "FAIL: $*"; exit 1; }
for s in main_menu_quit story_slides_quit; do
  out=$("$bin" run "$flow/$s.yaml" 2>&1) || fail "$s: $out"
  grep -q "^ *0.300 .* quit *quit requested" <<<"$out" || fail "$s: no quit at the tap: $out"
  tail -n 2 <<<"$out" | head -n 1 | grep -q "quit requested" || fail "$s: the run went on after the quit: $out"
done
echo ok
