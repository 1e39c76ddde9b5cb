#!/usr/bin/env bash
# The command as a user meets it: exit codes, error places, the closing line.
set -uo pipefail
bin="$1/dread"
here="$(cd "$(dirname "$0")/.." && pwd)/fixtures/cli"
fail() { echo "FAIL: $*"; exit 1; }

out=$("$bin" check "$here/scenes/broken.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "check of a broken scene exits $code, not 2"
for place in 5:9 6:16 6:41 7:37 8:28; do
  grep -q "broken.yaml:$place: error: " <<<"$out" || fail "check does not report line:column $place: $out"
done

out=$("$bin" check "$here" 2>&1); code=$?
[ $code -eq 2 ] || fail "check of a folder with a broken scene exits $code"
grep -q "invalid.yaml:3:5: error: " <<<"$out" || fail "check of the folder misses the scenario's errors: $out"

# A scene's check reads its manifest and assets, and reports their errors in their own files.
assets="$(cd "$here/.." && pwd)/check_assets"
out=$("$bin" check "$assets/scenes/room.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "check of a scene with broken assets exits $code: $out"
grep -q "check_assets/assets.yaml:2:14: error: clip 'door_open' needs its sound file" <<<"$out" || fail "assets.yaml's error not reported in its file: $out"

# A playtest file is checked as a playtest: its steps, and its paths against the start scene.
out=$("$bin" check "$here/scenarios/mixed.json" 2>&1); code=$?
[ $code -eq 0 ] || fail "check of a valid playtest exits $code: $out"
grep -q "^ok: 1 file checked" <<<"$out" || fail "check of a playtest: $out"
out=$("$bin" check "$here/scenarios/paths.yaml" 2>&1); code=$?
[ $code -eq 0 ] || fail "a path missing from the start scene is a warning, yet check exits $code: $out"
grep -q "paths.yaml:4:21: warning: no object at 'Nxt' in scene menu" <<<"$out" || fail "missing path not reported: $out"
out=$("$bin" check "$here/scenarios/unknown_field.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "check of a playtest with an unknown field exits $code"
grep -q "unknown_field.yaml:4:30: error: Text has no field 'txt'" <<<"$out" || fail "unknown field not placed: $out"

out=$("$bin" run "$here/scenarios/mixed.json" 2>&1); code=$?
[ $code -eq 1 ] || fail "a scenario with a failed expectation exits $code, not 1: $out"
tail -n 1 <<<"$out" | grep -qx "5 passed, 1 failed" || fail "wrong closing line: $(tail -n 1 <<<"$out")"
grep -q 'FAIL text Label "goodbye": it reads "hello"' <<<"$out" || fail "the failure does not say what differed"
grep -q '^ *1.100 .*expect *ok   prefs Level = 3' <<<"$out" || fail "the run did not go on after the failure"

out=$("$bin" run "$here/scenarios/unheard.yaml" --quiet 2>&1); code=$?
[ $code -eq 0 ] || fail "a playtest warning alone exits $code: $out"
grep -q "the game never read the button 'Jump'" <<<"$out" || fail "--quiet hides the warning: $out"
tail -n 1 <<<"$out" | grep -qx "1 passed, 0 failed, 1 warning" || fail "closing line without the warning: $out"
"$bin" run "$here/scenarios/unheard.yaml" --strict >/dev/null 2>&1; code=$?
[ $code -eq 1 ] || fail "with --strict a warning exits $code, not 1"

out=$("$bin" run "$here/scenarios/invalid.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "an invalid scenario exits $code, not 2"
grep -q "invalid.yaml:3:5: error: a step needs one action" <<<"$out" || fail "invalid step not placed: $out"
grep -q "invalid.yaml:4:10: error: at expects a time" <<<"$out" || fail "bad time not placed: $out"

# A --prefs file that was never a store is refused and keeps its bytes.
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
printf 'my notes\n' >"$tmp/notes.txt"
out=$("$bin" run "$here/scenarios/mixed.json" --prefs "$tmp/notes.txt" 2>&1) && fail "a --prefs file that is not a store is accepted"
grep -q "notes.txt is not a preferences store" <<<"$out" || fail "the refusal does not say why: $out"
[ "$(cat "$tmp/notes.txt")" = "my notes" ] && [ ! -e "$tmp/notes.txt.damaged" ] || fail "the file that is not a store was touched"

out=$("$bin" --help 2>&1) || fail "--help fails"
grep -q "run" <<<"$out" && grep -q "check" <<<"$out" || fail "--help does not list the subcommands"
"$bin" frobnicate >/dev/null 2>&1 && fail "an unknown subcommand succeeds"
echo "cli: all checks hold"
