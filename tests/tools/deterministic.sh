#!/usr/bin/env bash
# The same scenario gives the same timeline and trace, byte for byte, run after run. ctest's own
# run of each playtest is one of the two (its recording in BIN/playtests, which scripts/record-playtest
# keeps; this test runs after them); a playtest without a fresh recording is played twice here.
set -euo pipefail
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export bin root work
one() {
  local scenario="$1" rel key rec out="$work/$(basename "$1")$$"
  rel="${scenario#"$root"/}"
  key="${rel//\//.}"
  rec="$bin/playtests/$key"
  if ! [ -f "$rec.timeline" ] || ! [ -f "$rec.trace" ] || ! [ "$rec.timeline" -nt "$bin/dread" ] || ! [ "$rec.timeline" -nt "$scenario" ]; then
    rec="$out.first"
    (cd "$bin" && "$bin/dread" run "$scenario" --trace "$rec.trace" >"$rec.timeline" 2>&1) || true
  fi
  (cd "$bin" && "$bin/dread" run "$scenario" --trace "$out.trace" >"$out.timeline" 2>&1) || true
  if ! cmp -s "$rec.timeline" "$out.timeline" || ! cmp -s "$rec.trace" "$out.trace"; then
    echo "not deterministic: $scenario"
    diff "$rec.timeline" "$out.timeline" | head -20 || true
    return 1
  fi
}
export -f one
count=$(find "$root/content/scenarios" "$root/tests/content/scenarios" \( -name '*.yaml' -o -name '*.json' \) | wc -l)
find "$root/content/scenarios" "$root/tests/content/scenarios" \( -name '*.yaml' -o -name '*.json' \) | sort |
  xargs -P "${JOBS:-2}" -I{} bash -c 'one "$1"' _ {}
echo "deterministic: $count scenarios gave the same output twice"
