#!/usr/bin/env bash
# dread play in a virtual display reads its scene and shaders again when the files
# change: a good change is loaded, a broken one leaves the old scene (or programs)
# in use with its error at FILE:LINE:COL on the error stream and over the bottom of
# the window.
# Skipped (77) where there is no Xvfb.
set -euo pipefail
bin="$1"
src="$2"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src/tests/view/content" "$tmp/content"
scene="$tmp/content/scenes/view_play.yaml"
cp -r "$src/content/shaders" "$tmp/content/shaders"
shader="$tmp/content/shaders/surface.frag"
# Long enough for a slow or loaded machine (a sanitizer build) to start and see both edits.
xvfb-run -a -s "-screen 0 1024x768x24" "$bin/dread" play view_play --content "$tmp/content" \
  --prefs "$tmp/prefs.db" --until 15 --size 640x480 --snapshot "$tmp/window.png" > "$tmp/play.log" 2> "$tmp/err.log" &
pid=$!
# Waits (at most 20 s) for a line in a file.
wait_for() {
  for _ in $(seq 200); do grep -q "$1" "$2" && return 0; sleep 0.1; done
  echo "never saw '$1' in $2:"; cat "$2"; kill "$pid" 2>/dev/null; exit 1
}
wait_for "view_play  loaded" "$tmp/play.log"
# Each change a step later than the last, on a file system of coarse times too.
sed -i 's/hitPoints: 80/hitPoints: 70/' "$scene"
touch -d "+2 seconds" "$scene"
wait_for "^reloaded $scene" "$tmp/play.log"
sed -i 's/hitPoints: 70/hitPoints: lots/' "$scene"
touch -d "+4 seconds" "$scene"
wait_for "^$scene:8:.*hitPoints" "$tmp/err.log"
echo "// a comment" >> "$shader"
touch -d "+6 seconds" "$shader"
wait_for "^reloaded $shader" "$tmp/play.log"
# Its second line broken: the compiler's error names the file and that line.
sed -i '2s/^/broken /' "$shader"
touch -d "+8 seconds" "$shader"
wait_for "^$shader:2:[0-9]*: error: " "$tmp/err.log"
wait "$pid"
# Each reload is told once, not on every frame until the next look at the files.
n=$(grep -c "^reloaded $scene\$" "$tmp/play.log" || true)
[ "$n" -eq 1 ] || { echo "the scene's reload was told $n times:"; cat "$tmp/play.log"; exit 1; }
# The session ran on to its end, its last picture with the error band at the bottom: dark red, not grey.
test -s "$tmp/window.png"
read -r red green < <(convert "$tmp/window.png" -gravity South -crop 640x12+0+0 +repage -format "%[fx:mean.r] %[fx:mean.g]\n" info:)
awk -v r="$red" -v g="$green" 'BEGIN { exit !(r > 2 * g && r > 0.04) }' || { echo "no error band: red $red green $green"; exit 1; }
