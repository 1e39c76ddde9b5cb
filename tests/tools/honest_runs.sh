#!/usr/bin/env bash
# Runs that say what happened: a blocked walk replaced by the next fails, --strict
# fails on the runtime's own warnings, repeated lines fold in the text timeline (the
# trace keeps every record), and the runtime's warnings are summed up at the end.
set -uo pipefail
bin="$1/dread"
here="$(cd "$(dirname "$0")/.." && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

out=$("$bin" run "$here/fixtures/honest/blocked_replaced.yaml" 2>&1); code=$?
[ $code -eq 1 ] || fail "a blocked walk replaced by the next exits $code: $out"
grep -q "FAIL walk Player to \[3, 1, -10\]: blocked at \[3, 1, -4.348\] when the next walk replaced it (mustArrive: false lets it stop short) (.*blocked_replaced.yaml:7)" <<<"$out" ||
  fail "the failure does not say so: $out"
out=$("$bin" run "$here/fixtures/honest/blocked_allowed.yaml" 2>&1); code=$?
[ $code -eq 0 ] || fail "a blocked walk that may stop short fails: $out"

# A playtest that passes while the runtime warns of missing references.
missing="$here/content/scenarios/missions/missing.yaml"
out=$("$bin" run "$missing" --trace "$tmp/trace.jsonl" 2>&1); code=$?
[ $code -eq 0 ] || fail "runtime warnings alone exit $code without --strict"
"$bin" run "$missing" --strict >/dev/null 2>&1; code=$?
[ $code -eq 1 ] || fail "with --strict runtime warnings exit $code, not 1"
"$bin" run "$missing" "$here/fixtures/honest/blocked_allowed.yaml" --strict -j 2 --junit "$tmp/strict.xml" >"$tmp/many" 2>&1; code=$?
[ $code -eq 1 ] || fail "several playtests with --strict and runtime warnings exit $code: $(cat "$tmp/many")"
grep -q "FAIL .*missing.yaml" "$tmp/many" || fail "the runner does not fail the playtest: $(cat "$tmp/many")"
grep -q 'type="warning" message="721 warnings with --strict"' "$tmp/strict.xml" || fail "JUnit: $(cat "$tmp/strict.xml")"

# The summary at the end: each warning once, with its count, before the closing line.
grep -q "^runtime warnings: 721 (4 different)$" <<<"$out" || fail "no summary of the runtime warnings: $out"
grep -q "^  ×240  Missing reference: FuseMission.text is not set or was destroyed (object 'Unlabelled', in frame)$" <<<"$out" ||
  fail "the summary does not count each warning: $out"
tail -n 1 <<<"$out" | grep -qx "18 passed, 0 failed" || fail "closing line: $(tail -n 1 <<<"$out")"

# Folding: frames that repeat the last printed frame's lines are not printed; one line counts them.
grep -q "^    4.000    239  again     ×24 in all: the 5 lines above, from 3.617$" <<<"$out" || fail "no folded line: $out"
printed=$(grep -c "FuseMission.text is not set" <<<"$out")
[ "$printed" -lt 40 ] || fail "$printed lines of one warning printed: repetition not folded"
traced=$(grep -c 'FuseMission.text is not set.*"kind":"warning"' "$tmp/trace.jsonl")
[ "$traced" -eq 240 ] || fail "the trace keeps $traced of the 240 warnings"
echo ok
