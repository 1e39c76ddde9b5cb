#!/usr/bin/env bash
# dread play --touch in a virtual display: the window opens phone-shaped, a left
# drag on the movement stick is one finger that walks the player, the session
# records the touches, and the recording replays with its checks holding and
# the player where the drag took him. Skipped (77) without Xvfb or xdotool.
set -euo pipefail
bin="$1"
src="$2"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/drive.sh" <<SCRIPT
set -e
"$bin/dread" play level1 --content "$src/content" --prefs "$tmp/prefs.db" --touch --record "$tmp/session.yaml" \
  --until 6 > "$tmp/play.log" 2>&1 &
play=\$!
wid=\$(xdotool search --sync --name '^dread\$' | tail -1)
sleep 2.5
# The stick rests low on the left (82, 170 of the 2340 x 1080 screen; the window is half of it).
xdotool mousemove --window "\$wid" 60 450 mousedown 1
sleep 0.1
xdotool mousemove --window "\$wid" 60 420
sleep 0.1
xdotool mousemove --window "\$wid" 60 390
sleep 1
xdotool mouseup 1
wait "\$play"
SCRIPT
xvfb-run -a -s "-screen 0 1400x800x24" bash "$tmp/drive.sh"
grep -q "recorded $tmp/session.yaml" "$tmp/play.log"
grep -q "^touch: true" "$tmp/session.yaml"
grep -q "^screen: \[2340, 1080\]" "$tmp/session.yaml"
grep -q "touch: down, point: \[[0-9]*, [0-9]*\], finger: 0" "$tmp/session.yaml"
grep -q "touch: up" "$tmp/session.yaml"
"$bin/dread" run "$tmp/session.yaml" --quiet --trace "$tmp/trace.jsonl" > "$tmp/replay.log"
grep -q " 0 failed" "$tmp/replay.log"
# The last position of the player in the replay: forward along +z by more than a metre.
z=$(grep '"kind":"position","subject":"Player"' "$tmp/trace.jsonl" | tail -1 | sed 's/.*"at":\[[^,]*,[^,]*,\([^]]*\)\].*/\1/')
awk -v z="$z" 'BEGIN { exit !(z > 1.0) }' || { echo "the player did not walk: z = $z"; exit 1; }
