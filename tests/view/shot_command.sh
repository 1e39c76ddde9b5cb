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
  grep -qF -- "$want" "$tmp/err" || { echo "no '$want' in: $(cat "$tmp/err")"; exit 1; }
}
expect_error "WIDTHxHEIGHT" shot "$scenario" --at 0.1 --out "$tmp/c.png" --size 320by180
expect_error "c.png: error: cannot write the picture: No such file or directory" shot "$scenario" --at 0.1 --out "$tmp/no/such/dir/c.png"
printf 'start: nowhere\ncontent: %s\n' "$src/tests/view/content" > "$tmp/bad.yaml"
expect_error "nowhere" shot "$tmp/bad.yaml" --at 0.1 --out "$tmp/d.png"
# Numbers that are not finite, a picture that cannot be written whole, an output that is the input.
expect_error "--at: expects a finite number, got 'nan'" shot "$scenario" --at nan --out "$tmp/e.png"
expect_error "--at: expects a finite number, got 'inf'" shot "$scenario" --at inf --out "$tmp/e.png"
expect_error "--until: expects a finite number, got 'nan'" play --until nan
expect_error "--frame-time: expects a finite number, got 'nan'" play --frame-time nan
expect_error "/dev/full: error: cannot write the picture: No space left on device" shot "$scenario" --at 0.1 --out /dev/full --size 32x32
cp "$scenario" "$tmp/s.yaml"
sed -i "s|^content: .*|content: $src/tests/view/content|" "$tmp/s.yaml"
grep -q "^content:" "$tmp/s.yaml" || printf 'content: %s\n' "$src/tests/view/content" >> "$tmp/s.yaml"
cp "$tmp/s.yaml" "$tmp/s.before"
expect_error "s.yaml: error: --out would overwrite its input" shot "$tmp/s.yaml" --at 0.1 --out "$tmp/s.yaml"
cmp "$tmp/s.yaml" "$tmp/s.before"
: > "$tmp/p.db"
expect_error "error: --snapshot would overwrite its input" play --prefs "$tmp/p.db" --snapshot "$tmp/p.db" --until 0
expect_error "error: --record would overwrite its input" play --prefs "$tmp/p.db" --record "$tmp/p.db" --until 0
expect_error "--from: expects a finite number, got 'nan'" listen "$scenario" --from nan --out "$tmp/e.wav"
expect_error "--to: expects a finite number, got 'inf'" listen "$scenario" --to inf --out "$tmp/e.wav"
expect_error "/dev/full: error: cannot write the sound: No space left on device" listen "$scenario" --to 0.2 --out /dev/full
expect_error "s.yaml: error: --out would overwrite its input" listen "$tmp/s.yaml" --out "$tmp/s.yaml"
cmp "$tmp/s.yaml" "$tmp/s.before"
