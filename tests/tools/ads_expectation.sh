#!/usr/bin/env bash
# The `ads` expectation fails as it should: an event out of order, a count that
# differs, an event that never came; a bad item is placed before anything runs.
set -uo pipefail
bin="$1/dread"
content="$(cd "$(dirname "$0")/../.." && pwd)/content"
fail() { echo "FAIL: $*"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat > "$dir/wrong.yaml" <<YAML
start: level0
content: $content
prefs: {policy: 0}
steps:
  - at: 0.2
    expect:
      ads:
        - {request: initialize, gameId: "5123401"}
        - {request: load, adUnitId: Interstitial_Android}
        - {kind: consent, shown: true, times: 2}
        - {request: load, adUnitId: Interstitial_iOS}
YAML
out=$("$bin" run "$dir/wrong.yaml" 2>&1); code=$?
[ $code -eq 1 ] || fail "wrong ads expectations exit $code, not 1: $out"
grep -q 'FAIL ads {"adUnitId":"Interstitial_Android","request":"load"}: it came before the event listed above it' <<<"$out" || fail "order not reported: $out"
grep -q 'FAIL ads consent {"shown":true} 2 times: 1 since the previous check' <<<"$out" || fail "count not reported: $out"
grep -q 'FAIL ads {"adUnitId":"Interstitial_iOS","request":"load"}: no such event since the previous check' <<<"$out" || fail "absence not reported: $out"
tail -n 1 <<<"$out" | grep -q "^1 passed, 3 failed" || fail "wrong closing line: $(tail -n 1 <<<"$out")"

cat > "$dir/bad.yaml" <<YAML
start: level0
content: $content
steps:
  - {at: 0.2, expect: {ads: [{kind: sound, request: load}]}}
  - {at: 0.3, ads: {show: exploded}}
YAML
out=$("$bin" run "$dir/bad.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "a bad ads item passes the check (exit $code): $out"
grep -q "bad.yaml:4:37: error: kind expects ads, consent or url, got 'sound'" <<<"$out" || fail "bad kind not placed: $out"
grep -q "bad.yaml:5:27: error: show expects one of: completed, skipped, unknown, clicked, fail" <<<"$out" || fail "bad answer not placed: $out"
echo ok
