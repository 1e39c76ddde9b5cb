#!/usr/bin/env bash
# The view is a module the command loads for play, shot and listen only: run and check map none of
# its libraries; an installed layout (bin/dread, lib/dread/MODULE) finds it; a command without it
# says so in one line and exits 2, while check and run still work.
#   view_module.sh BUILD_DIR SOURCE_DIR MODULE_FILE_NAME
set -euo pipefail
bin="$1"
src="$2"
module="$3"
tmp=$(mktemp -d -p "$bin")  # beside the build, so that the layouts below can be hard links
trap 'rm -rf "$tmp"' EXIT
scenario="$src/tests/view/content/scenarios/view_dissolve.yaml"
printf 'objects:\n  - name: Lamp\n    components:\n      - BoxCollider: {size: [1, 1, 1]}\n' > "$tmp/one.yaml"
place() { ln -f "$1" "$2" 2>/dev/null || cp "$1" "$2"; }

# What the loader maps for check and run: none of the window's, OpenGL's, sound's or PNG's libraries.
for cmd in "check $tmp/one.yaml" "run $scenario"; do
  # shellcheck disable=SC2086
  LD_DEBUG=libs "$bin/dread" $cmd > /dev/null 2> "$tmp/libs" || true
  if grep -E 'calling init: .*(libSDL2|libGL|libEGL|libOpenGL|libopenal|libpng|libimgui|dread-view)' "$tmp/libs"; then
    echo "dread ${cmd%% *} loaded the view's libraries"
    exit 1
  fi
  grep -q 'calling init: .*libc\.so' "$tmp/libs" || { echo "LD_DEBUG said nothing for dread ${cmd%% *}"; exit 1; }
done

# An installed layout.
mkdir -p "$tmp/inst/bin" "$tmp/inst/lib/dread"
place "$bin/dread" "$tmp/inst/bin/dread"
place "$bin/$module" "$tmp/inst/lib/dread/$module"
"$tmp/inst/bin/dread" shot "$scenario" --at 0.1 --out "$tmp/a.png" --size 64x36 | grep -q "wrote $tmp/a.png (64x36)"
[ "$(head -c 8 "$tmp/a.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; exit 1; }

# Without the module: one line that names it, exit 2, for each of its commands; the rest works.
mkdir -p "$tmp/bare"
place "$bin/dread" "$tmp/bare/dread"
for cmd in "shot $scenario --at 0.1 --out $tmp/b.png" "listen $scenario --out $tmp/b.wav" "play --until 0"; do
  set +e
  # shellcheck disable=SC2086
  "$tmp/bare/dread" $cmd > "$tmp/out" 2> "$tmp/err"
  code=$?
  set -e
  [ "$code" -eq 2 ] || { echo "exit $code for dread ${cmd%% *} without the module"; exit 1; }
  [ "$(wc -l < "$tmp/err")" -eq 1 ] || { echo "not one line: $(cat "$tmp/err")"; exit 1; }
  grep -qF "dread ${cmd%% *}: cannot load the view module" "$tmp/err" || { echo "no reason in: $(cat "$tmp/err")"; exit 1; }
  grep -qF "$tmp/bare/$module" "$tmp/err" || { echo "the place looked in is not named: $(cat "$tmp/err")"; exit 1; }
done
[ ! -e "$tmp/b.png" ] && [ ! -e "$tmp/b.wav" ]
"$tmp/bare/dread" check "$tmp/one.yaml" > /dev/null

# A file there that is no module: the loader's reason, still one line and exit 2.
echo "not a module" > "$tmp/bare/$module"
set +e
"$tmp/bare/dread" shot "$scenario" --at 0.1 --out "$tmp/c.png" > /dev/null 2> "$tmp/err"
code=$?
set -e
[ "$code" -eq 2 ] && [ "$(wc -l < "$tmp/err")" -eq 1 ] || { echo "exit $code: $(cat "$tmp/err")"; exit 1; }
grep -qF "cannot load the view module: $tmp/bare/$module" "$tmp/err" || { echo "no reason in: $(cat "$tmp/err")"; exit 1; }
