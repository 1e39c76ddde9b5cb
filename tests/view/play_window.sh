#!/usr/bin/env bash
# dread play in a virtual display: the window opens, the game runs a second of
# whole frames, the session is recorded, and the recording replays with its
# checks holding. Skipped (77) where there is no Xvfb.
set -euo pipefail
bin="$1"
src="$2"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" "$bin/dread" play view_play --content "$src/tests/view/content" \
  --prefs "$tmp/prefs.db" --record "$tmp/session.yaml" --until 1 --size 640x480 --snapshot "$tmp/window.png" > "$tmp/play.log"
test -s "$tmp/window.png"
grep -q "recorded $tmp/session.yaml" "$tmp/play.log"
grep -q "^start: \"view_play\"" "$tmp/session.yaml"
"$bin/dread" run "$tmp/session.yaml" --quiet > "$tmp/replay.log"
grep -q " 0 failed" "$tmp/replay.log"
# A recording that cannot be written whole is an error naming the file, and the exit is not 0.
set +e
xvfb-run -a -s "-screen 0 1024x768x24" "$bin/dread" play view_play --content "$src/tests/view/content" \
  --prefs "$tmp/prefs.db" --record /dev/full --until 0.2 --size 320x240 > "$tmp/full.log" 2>&1
code=$?
set -e
[ "$code" -eq 2 ] || { echo "a recording to a full disk exits $code"; exit 1; }
grep -q "/dev/full: error: cannot write the recording: No space left on device" "$tmp/full.log"
