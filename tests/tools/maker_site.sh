#!/usr/bin/env bash
# `dread check` refuses a maker site that is not an https address, naming the
# manifest's line and column, and takes an https one.
set -uo pipefail
bin="$1/dread"
fail() { echo "FAIL: $*"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/scenes"
echo "objects: []" > "$dir/scenes/menu.yaml"

printf 'scenes: [menu]\nmakerSite: http://maker.example\n' > "$dir/build.yaml"
out=$("$bin" check "$dir" 2>&1); code=$?
[ $code -eq 2 ] || fail "a plain http maker site is taken (exit $code): $out"
grep -q "build.yaml:2:12: error: makerSite expects an https address" <<<"$out" || fail "the error is not placed: $out"

printf 'scenes: [menu]\nmakerSite: https://maker.example/\n' > "$dir/build.yaml"
out=$("$bin" check "$dir" 2>&1) || fail "an https maker site is refused: $out"
echo ok
