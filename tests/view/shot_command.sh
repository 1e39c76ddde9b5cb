#!/usr/bin/env bash
# dread shot from the command line: two runs write the same bytes; bad requests exit 2 with a reason.
set -euo pipefail
bin="$1"
src="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
scenario="$src/tests/view/content/scenarios/view_dissolve.yaml"
"$bin/dread" shot "$scenario" --at 0.1 --out "$tmp/a.png" --size 320x180 | grep -q "wrote $tmp/a.png (320x180)"
"$bin/dread" shot "$scenario" --at 0.1 --out "$tmp/b.png" --size 320x180 > /dev/null
cmp "$tmp/a.png" "$tmp/b.png"
expect_error() {
  local want="$1"; shift
  set +e
  "$bin/dread" "$@" > "$tmp/out" 2> "$tmp/err"
  local code=$?
  set -e
  [ "$code" -eq 2 ] || { echo "exit $code for: $*"; exit 1; }
  grep -q "$want" "$tmp/err" || { echo "no '$want' in: $(cat "$tmp/err")"; exit 1; }
}
expect_error "WIDTHxHEIGHT" shot "$scenario" --at 0.1 --out "$tmp/c.png" --size 320by180
expect_error "cannot write the picture" shot "$scenario" --at 0.1 --out "$tmp/no/such/dir/c.png"
printf 'start: nowhere\ncontent: %s\n' "$src/tests/view/content" > "$tmp/bad.yaml"
expect_error "nowhere" shot "$tmp/bad.yaml" --at 0.1 --out "$tmp/d.png"
