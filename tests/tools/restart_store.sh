#!/usr/bin/env bash
# Two runs of the app on one store file: what the first run stores (consent,
# music volume) is what the second one starts with, and the ad mediation
# layer still holds the consent it was told.
set -uo pipefail
bin="$1/dread"
here="$(cd "$(dirname "$0")/.." && pwd)/fixtures/restart"
fail() { echo "FAIL: $*"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

out=$("$bin" run "$here/first_run.yaml" --prefs "$dir/prefs.db" --quiet 2>&1) || fail "first run: $out"
out=$("$bin" run "$here/second_run.yaml" --prefs "$dir/prefs.db" 2>&1) || fail "second run: $out"
grep -q "consent *ConsentDialog" <<<"$out" && fail "the dialog was shown again after a restart: $out"
# The mediation layer keeps the consent it was told in a place of its own, so the game does not tell it again.
grep -q "ads *mediation *holds user consent true from an earlier run" <<<"$out" || fail "the mediation layer forgot the consent: $out"
grep -q "ads *mediation *user consent true" <<<"$out" && fail "the mediation layer was told the consent again: $out"
[ "$(cat "$dir/mediation-consent")" = "1" ] || fail "the mediation layer's own place does not hold the consent"
out=$("$bin" run "$here/second_run.yaml" --quiet 2>&1) && fail "the second run passes on a fresh store too, so it shows nothing: $out"
echo ok
