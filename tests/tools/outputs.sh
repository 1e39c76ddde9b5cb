#!/usr/bin/env bash
# What the command writes and what it is given: a report or trace that cannot be written whole
# is an error naming the file and the reason, and leaves the previous file in place; an output
# that would replace an input is refused; a number that is not finite is refused; a content
# file or folder that is a link to itself is an error at its path, not an abort.
set -uo pipefail
bin="$1/dread"
here="$(cd "$(dirname "$0")/.." && pwd)/fixtures/cli"
playtest="$here/scenarios/mixed.json"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# expect CODE TEXT COMMAND...: the command exits CODE and its error output holds TEXT.
expect() {
  local code="$1" want="$2"; shift 2
  local out; out=$("$@" 2>&1 >/dev/null); local got=$?
  [ "$got" -eq "$code" ] || fail "exit $got, not $code, for: $* ($out)"
  grep -qF -- "$want" <<<"$out" || fail "no '$want' for: $*: $out"
}

# A full device and a file-size limit: the error names the file and why, the exit is not 0.
expect 2 "/dev/full: error: cannot write the trace file: No space left on device" "$bin" run "$playtest" --trace /dev/full
expect 2 "/dev/full: error: cannot write the JUnit report: No space left on device" "$bin" run "$playtest" --junit /dev/full
expect 2 "/dev/full: error: cannot write the trace file: No space left on device" "$bin" run "$here/scenarios" --trace /dev/full
printf 'the previous trace\n' >"$tmp/t.jsonl"
out=$( (ulimit -f 1; "$bin" run "$playtest" --trace "$tmp/t.jsonl") 2>&1 >/dev/null); code=$?
[ $code -eq 2 ] || fail "a trace over the size limit exits $code: $out"
grep -qF "$tmp/t.jsonl: error: cannot write the trace file: File too large" <<<"$out" || fail "size limit not reported: $out"
[ "$(cat "$tmp/t.jsonl")" = "the previous trace" ] || fail "a failed write replaced the previous trace"
[ "$(ls -A "$tmp")" = "t.jsonl" ] || fail "a temporary file was left behind: $(ls -A "$tmp")"
# A good write still lands whole.
"$bin" run "$playtest" --trace "$tmp/t.jsonl" --junit "$tmp/r.xml" >/dev/null 2>&1
tail -n 1 "$tmp/t.jsonl" | grep -q '"kind":"summary"' || fail "the trace does not end with its summary"
grep -q "</testsuites>" "$tmp/r.xml" || fail "the JUnit report is not whole"

# An output that is an input (or the other output) is refused and the input keeps its bytes.
cp "$playtest" "$tmp/p.json"
before=$(cksum <"$tmp/p.json")
expect 2 "error: --trace would overwrite its input" "$bin" run "$tmp/p.json" --trace "$tmp/p.json"
expect 2 "error: --junit would overwrite its input" "$bin" run "$tmp/p.json" --junit "$tmp/./p.json"
expect 2 "error: --trace would overwrite its input" "$bin" run "$tmp/p.json" --junit "$tmp/r.xml" --trace "$tmp/r.xml"
ln -s p.json "$tmp/link.json"
expect 2 "error: --junit would overwrite its input" "$bin" run "$tmp" --junit "$tmp/link.json"
[ "$(cksum <"$tmp/p.json")" = "$before" ] || fail "a refused output still changed the playtest"

# Numbers that are not finite.
for v in nan NaN inf -inf 1e999; do
  expect 2 "--timeout: expects a finite number, got '$v'" "$bin" run "$here/scenarios" --timeout "$v"
done

# Links to themselves among the content and the playtests.
loop="$tmp/loop"
mkdir -p "$loop/scenes" "$loop/scenarios"
printf 'scenes: [a, self]\n' >"$loop/build.yaml"
printf 'objects: []\n' >"$loop/scenes/a.yaml"
ln -s self.yaml "$loop/scenes/self.yaml"
ln -s here "$loop/scenarios/here"
expect 2 "build.yaml:1:13: error: scene 'self': cannot read $loop/scenes/self.yaml: Too many levels of symbolic links" "$bin" check "$loop"
expect 2 "$loop/scenarios/here: error: cannot read $loop/scenarios/here: Too many levels of symbolic links" "$bin" check "$loop"
expect 2 "$loop/scenarios/here: error: cannot read $loop/scenarios/here: Too many levels of symbolic links" "$bin" run "$loop/scenarios"
expect 2 "error: cannot read $loop/scenes/self.yaml: Too many levels of symbolic links" "$bin" check "$loop/scenes/self.yaml"
ln -s assets.yaml "$loop/assets.yaml"
printf 'start: a\nsteps: []\n' >"$loop/scenarios/ok.yaml"
expect 2 "assets.yaml: error: cannot read the asset list: Too many levels of symbolic links" "$bin" run "$loop/scenarios/ok.yaml"

# A font the glyph reader cannot take safely is an error of `check`, in the fonts folder and
# where assets.yaml names it.
fonts="$tmp/fonts"
mkdir -p "$fonts/fonts" "$fonts/scenes"
printf 'scenes: []\n' >"$fonts/build.yaml"
head -c 50000 "$(dirname "$0")/../../content/fonts/DejaVuSans.ttf" >"$fonts/fonts/DejaVuSans.ttf"
printf 'fonts:\n  Cut: fonts/DejaVuSans.ttf\n' >"$fonts/assets.yaml"
expect 2 "$fonts/fonts/DejaVuSans.ttf: error: not a usable font: the 'cmap' table ends past the end of the file" "$bin" check "$fonts"
expect 2 "assets.yaml:2:8: error: font 'Cut': the 'cmap' table ends past the end of the file" "$bin" check "$fonts"
echo ok
