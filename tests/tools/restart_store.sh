#!/usr/bin/env bash
# Two runs of the app on one store file: what the first run stores (consent,
# music volume) is what the second one starts with.
set -uo pipefail
bin="$1/dread"
here="$(cd "$(dirname "$0")/.." && pwd)/fixtures/restart"
fail() { echo "FAIL: $*"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

out=$("$bin" run "$here/first_run.yaml" --prefs "$dir/prefs.db" --quiet 2>&1) || fail "first run: $out"
out=$("$bin" run "$here/second_run.yaml" --prefs "$dir/prefs.db" 2>&1) || fail "second run: $out"
grep -q "consent *ConsentDialog" <<<"$out" && fail "the dialog was shown again after a restart: $out"
grep -q "ads *mediation *user consent true" <<<"$out" || fail "the mediation layer was not told of the stored consent: $out"
out=$("$bin" run "$here/second_run.yaml" --quiet 2>&1) && fail "the second run passes on a fresh store too, so it shows nothing: $out"
echo ok
