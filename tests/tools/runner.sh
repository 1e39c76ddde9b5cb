#!/usr/bin/env bash
# dread run over many playtests: picking by -k, exit codes, the progress lines and
# summary, the JUnit report, colour only on a terminal, usage errors, the trace.
set -uo pipefail
bin="$1/dread"
root="$(cd "$(dirname "$0")/../.." && pwd)"
cli="$root/tests/fixtures/cli/scenarios"
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 1
rel=tests/fixtures/cli/scenarios

# A folder with -k: only the matching playtest runs; it passes with a warning.
out=$("$bin" run "$rel" -k unheard -j 2 2>&1); code=$?
[ $code -eq 0 ] || fail "-k unheard exits $code: $out"
grep -qx "\[1/1\] PASS $rel/unheard.yaml  1 passed, 1 warning" <<<"$out" || fail "progress line: $out"
tail -n 1 <<<"$out" | grep -q "^1 playtest: 1 passed, 0 failed, 0 invalid; expectations: 1 passed, 0 failed; 1 warning (" ||
  fail "summary line: $out"
"$bin" run "$rel" -k unheard --strict >/dev/null 2>&1; code=$?
[ $code -eq 1 ] || fail "a warning with --strict over a folder exits $code, not 1"

# A glob: mixed.json fails, and its failure is shown beneath its line with its place.
out=$("$bin" run "$rel" -k 'mix*.json' 2>&1); code=$?
[ $code -eq 1 ] || fail "-k 'mix*.json' exits $code, not 1: $out"
grep -qx "\[1/1\] FAIL $rel/mixed.json  5 passed, 1 failed" <<<"$out" || fail "failing line: $out"
grep -q "^    FAIL text Label \"goodbye\": it reads \"hello\" ($rel/mixed.json:8)" <<<"$out" || fail "failure not shown: $out"

# A pattern that is one bracket expression keeps its brackets: [u] picks the files whose path holds a u
# (not the one holding "u"), and a range that matches nothing says so as written.
out=$("$bin" run "$rel" -k '[j]' 2>&1); code=$?
grep -qx "\[1/1\] FAIL $rel/mixed.json  5 passed, 1 failed" <<<"$out" || fail "-k '[j]' picks mixed.json alone: $out"
out=$("$bin" run "$rel" -k '[z-a]' 2>&1); code=$?
[ $code -eq 2 ] || fail "-k '[z-a]' exits $code, not 2: $out"
grep -q "no playtest matches -k '\[z-a\]'" <<<"$out" || fail "-k '[z-a]' is not named as written: $out"

# Two -k patterns take either; files and folders mix; a file named twice runs once.
out=$("$bin" run "$rel/unheard.yaml" "$rel" -k unheard -k invalid 2>&1); code=$?
[ $code -eq 2 ] || fail "an invalid playtest among them exits $code, not 2: $out"
grep -q "/2\] INVALID $rel/invalid.yaml  $rel/invalid.yaml:3:5: error: a step needs one action" <<<"$out" ||
  fail "invalid line: $out"
grep -q "^    $rel/invalid.yaml:4:10: error: at expects a time" <<<"$out" || fail "further errors not shown: $out"
grep -q "^2 playtests: 1 passed, 0 failed, 1 invalid;" <<<"$out" || fail "summary of two: $out"

# The whole folder, with a JUnit report: one testcase per playtest, failures and errors with their places.
"$bin" run "$rel" --junit "$tmp/report.xml" >"$tmp/out.txt" 2>&1; code=$?
[ $code -eq 2 ] || fail "the folder (invalid ones in it) exits $code"
python3 - "$tmp/report.xml" "$rel" <<'EOF' || fail "junit report: $(cat "$tmp/report.xml")"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rel = sys.argv[2]
assert root.tag == "testsuites", root.tag
suite = root.find("testsuite")
cases = {c.get("name"): c for c in suite.findall("testcase")}
names = sorted(cases)
assert names == sorted(f"{rel}/{n}" for n in ["invalid.yaml", "mixed.json", "paths.yaml", "unheard.yaml", "unknown_field.yaml"]), names
assert suite.get("tests") == "5" and suite.get("failures") == "2" and suite.get("errors") == "2", suite.attrib
mixed = cases[f"{rel}/mixed.json"].find("failure")
assert mixed is not None and f"{rel}/mixed.json:8" in mixed.get("message") and "it reads \"hello\"" in mixed.text, mixed
err = cases[f"{rel}/invalid.yaml"].find("error")
assert err is not None and f"{rel}/invalid.yaml:3:5" in err.get("message") and f"{rel}/invalid.yaml:4:10" in err.text
ok = cases[f"{rel}/unheard.yaml"]
assert list(ok) == [] and ok.get("file") == f"{rel}/unheard.yaml", list(ok)
EOF
# One file with --junit keeps its timeline and writes a report of one testcase.
out=$("$bin" run "$rel/mixed.json" --junit "$tmp/one.xml" 2>&1); code=$?
[ $code -eq 1 ] || fail "one failing file with --junit exits $code"
head -n 1 <<<"$out" | grep -qx "playtest $rel/mixed.json  start menu  frameTime 0.0166667" ||
  fail "header line of the timeline: $(head -n 1 <<<"$out")"
tail -n 1 <<<"$out" | grep -qx "5 passed, 1 failed" || fail "one file's closing line changed: $out"
python3 -c "
import sys, xml.etree.ElementTree as ET
c = ET.parse('$tmp/one.xml').getroot().findall('.//testcase')
assert len(c) == 1 and c[0].find('failure') is not None, c
" || fail "one-file junit: $(cat "$tmp/one.xml")"

# Colour: never into a pipe; on a terminal, unless NO_COLOR is set.
grep -q $'\033' "$tmp/out.txt" && fail "colour written into a file"
tty() {  # runs the command on a pseudo-terminal and prints what it wrote
  python3 - "$@" <<'EOF'
import os, pty, sys
out = bytearray()
def read(fd):
    data = os.read(fd, 4096)
    out.extend(data)
    return data
pty.spawn(sys.argv[1:], read)
sys.stdout.write(out.decode("utf-8", "replace"))
EOF
}
out=$(tty "$bin" run "$rel" -k unheard)
grep -q $'\033\[32mPASS' <<<"$out" || fail "no colour on a terminal: $out"
out=$(NO_COLOR=1 tty "$bin" run "$rel" -k unheard)
grep -q $'\033' <<<"$out" && fail "colour despite NO_COLOR: $out"
grep -q "PASS $rel/unheard.yaml" <<<"$out" || fail "NO_COLOR run printed: $out"

# Usage errors exit 2 with one line that says where to look.
for args in "run" "frobnicate" "run $rel -j 0" "run no/such/file.yaml" "run $rel -k nothing-matches-this" \
            "run $rel --prefs $tmp/p.db" "run --unknown-flag $rel/unheard.yaml"; do
  # shellcheck disable=SC2086
  out=$("$bin" $args 2>&1); code=$?
  [ $code -eq 2 ] || fail "'dread $args' exits $code, not 2: $out"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "'dread $args' says more than one line: $out"
  grep -q -- "--help shows the usage" <<<"$out" || fail "'dread $args' gives no hint: $out"
done
out=$("$bin" check --help 2>&1) || fail "check --help fails"
grep -q "dread check content " <<<"$out" || fail "check --help shows no check examples: $out"
grep -q "dread run content/scenarios/demo.yaml" <<<"$out" && fail "check --help shows the run examples: $out"
out=$("$bin" run --help 2>&1) || fail "run --help fails"
grep -q -- "-k PATTERN" <<<"$out" && grep -q "junit" <<<"$out" || fail "run --help: $out"

# The trace of several playtests: each opens with its playtest record and closes with its summary.
"$bin" run "$rel" -k unheard -k mixed --trace "$tmp/many.jsonl" >/dev/null 2>&1
python3 - "$tmp/many.jsonl" <<'EOF' || fail "trace of several playtests"
import json, sys
recs = [json.loads(l) for l in open(sys.argv[1])]
kinds = [r["kind"] for r in recs]
assert kinds.count("playtest") == 2 and kinds.count("summary") == 2, kinds
assert kinds[0] == "playtest" and kinds[-1] == "summary"
files = [r["subject"] for r in recs if r["kind"] == "playtest"]
assert files == sorted(files), files
EOF

# The trace of one playtest: structured verdicts, input, walks and positions, and the summary.
"$bin" run tests/content/scenarios/harness/walks.yaml --trace "$tmp/walk.jsonl" >/dev/null 2>&1
"$bin" run "$rel/mixed.json" --trace "$tmp/mixed.jsonl" >/dev/null 2>&1
"$bin" run "$rel/unheard.yaml" --trace "$tmp/unheard.jsonl" >/dev/null 2>&1
"$bin" run "$rel/invalid.yaml" --trace "$tmp/invalid.jsonl" >/dev/null 2>&1
python3 - "$tmp" "$rel" <<'EOF' || fail "trace records"
import json, sys
tmp, rel = sys.argv[1], sys.argv[2]
def recs(name): return [json.loads(l) for l in open(f"{tmp}/{name}.jsonl")]
m = recs("mixed")
head = m[0]
assert head["kind"] == "playtest" and head["value"]["start"] == "menu" and head["value"]["file"] == f"{rel}/mixed.json", head
bad = [r["value"] for r in m if r["kind"] == "expect" and not r["value"]["ok"]]
assert bad == [{"ok": False, "check": 'text Label "goodbye"', "expectation": "text", "expected": "goodbye",
                "actual": "hello", "failure": 'it reads "hello"', "step": f"{rel}/mixed.json:8"}], bad
good = [r["value"] for r in m if r["kind"] == "expect" and r["value"]["ok"] and r["value"]["expectation"] == "prefs"]
assert {"expected": 3, "actual": 3} .items() <= good[-1].items(), good
s = m[-1]
assert s["kind"] == "summary" and s["value"]["result"] == "fail" and s["value"]["passed"] == 5 and s["value"]["failed"] == 1, s
u = recs("unheard")
assert any(r["kind"] == "input" and r["subject"] == "press" and r["value"]["press"] == "Jump"
           and r["value"]["step"] == f"{rel}/unheard.yaml:4" for r in u), u
assert u[-1]["value"]["warnings"] == 1 and u[-1]["value"]["result"] == "pass", u[-1]
w = recs("walk")
walks = [r["value"]["walk"] for r in w if r["kind"] == "walk"]
assert "start" in walks and "arrived" in walks, walks
pos = [r for r in w if r["kind"] == "position"]
assert len(pos) > 10 and all(len(r["value"]["at"]) == 3 for r in pos), pos[:3]
i = recs("invalid")
assert [r["kind"] for r in i] == ["playtest", "summary"] and i[1]["value"]["result"] == "invalid", i
assert any(":3:5: error:" in e for e in i[1]["value"]["errors"]), i
EOF
# A playtest over the time limit is killed and fails with a line that says so; the others run on.
endless=tests/fixtures/timeout/endless.yaml
out=$("$bin" run "$endless" "$rel/unheard.yaml" -j 2 --timeout 5 --junit "$tmp/timeout.xml" 2>&1); code=$?
[ $code -eq 1 ] || fail "a playtest over its time exits $code, not 1: $out"
grep -q "\] FAIL $endless  0 passed, 1 failed" <<<"$out" || fail "over-time line: $out"
grep -q "^    FAIL $endless: error: still running after the time limit of 5.000 s (--timeout); it was stopped" <<<"$out" ||
  fail "over-time reason: $out"
grep -q "\] PASS $rel/unheard.yaml" <<<"$out" || fail "the other playtest: $out"
grep -q "^2 playtests: 1 passed, 1 failed, 0 invalid;" <<<"$out" || fail "summary with a stopped playtest: $out"
grep -q '<failure type="expectation" message="1 expectation failed: .*time limit' "$tmp/timeout.xml" ||
  fail "junit of a stopped playtest: $(cat "$tmp/timeout.xml")"
"$bin" run "$endless" "$rel/unheard.yaml" --timeout -1 >/dev/null 2>&1; code=$?
[ $code -eq 2 ] || fail "a negative --timeout exits $code, not 2"

echo "runner: all checks hold"
