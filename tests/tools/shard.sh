#!/usr/bin/env bash
# `dread run --shard K/N`: the N slices together run every playtest found exactly
# once, a file keeps its slice when others join the run, and each writes its report.
set -uo pipefail
bin="$(cd "$1" && pwd)/dread"
here="$(cd "$(dirname "$0")/.." && pwd)/fixtures"
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
ran() { sed -nE 's/^\[[0-9]+\/[0-9]+\] (PASS|FAIL|INVALID) ([^ ]+).*/\2/p' | sort; }

small=("$here/cli/scenarios" "$here/honest")
big=("$here/cli/scenarios" "$here/honest" "$here/reach/scenarios")
"$bin" run "${big[@]}" -j 3 2>/dev/null | ran >"$tmp/all"
[ "$(wc -l <"$tmp/all")" -ge 8 ] || fail "the whole run: $(cat "$tmp/all")"
: >"$tmp/union"
for k in 1 2 3; do
  "$bin" run "${big[@]}" --shard "$k/3" -j 3 --junit "$tmp/$k.xml" 2>/dev/null | ran >"$tmp/big$k"
  "$bin" run "${small[@]}" --shard "$k/3" -j 3 2>/dev/null | ran >"$tmp/small$k"
  cat "$tmp/big$k" >>"$tmp/union"
  [ -s "$tmp/$k.xml" ] || fail "shard $k/3 wrote no report"
  # Of the files both runs found, this slice holds the same ones.
  comm -12 "$tmp/big$k" <(sed -n '/cli\/scenarios\|honest/p' "$tmp/all") | sed -n '/cli\/scenarios\|honest/p' >"$tmp/kept$k"
  diff "$tmp/kept$k" "$tmp/small$k" >/dev/null || fail "shard $k/3 changed when files joined: $(diff "$tmp/kept$k" "$tmp/small$k")"
done
sort "$tmp/union" | diff - "$tmp/all" >/dev/null || fail "the shards do not run each playtest once: $(sort "$tmp/union" | diff - "$tmp/all")"
for k in 1 2 3; do [ -s "$tmp/big$k" ] || fail "shard $k/3 of $(wc -l <"$tmp/all") playtests is empty"; done

# A slice that holds nothing is no failure; a wrong K/N is a usage error.
out=$("$bin" run "$here/reach/scenarios" --shard 2/2 --junit "$tmp/empty.xml" 2>&1); code=$?
if [ "$(grep -c . <<<"$out")" -eq 1 ] && grep -q "holds none" <<<"$out"; then
  [ $code -eq 0 ] || fail "an empty shard exits $code"
  grep -q 'tests="0"' "$tmp/empty.xml" || fail "the empty shard's report: $(cat "$tmp/empty.xml")"
fi
# Machines check a tree out in different places: a slice is the same wherever it sits.
for where in a b/deeper; do
  mkdir -p "$tmp/$where" && cp -r "$here/cli" "$here/honest" "$here/reach" "$tmp/$where/"
  for k in 1 2 3; do
    (cd "$tmp/$where" && "$bin" run cli/scenarios honest reach/scenarios --shard "$k/3" -j 3 2>/dev/null | ran) >"$tmp/at_${where//\//_}$k"
    "$bin" run "$tmp/$where/cli/scenarios" "$tmp/$where/honest" "$tmp/$where/reach/scenarios" --shard "$k/3" -j 3 2>/dev/null |
      ran | sed "s|^$tmp/$where/||" >"$tmp/abs_${where//\//_}$k"
  done
done
for k in 1 2 3; do
  diff "$tmp/at_a$k" "$tmp/at_b_deeper$k" >/dev/null || fail "shard $k/3 differs between checkouts: $(diff "$tmp/at_a$k" "$tmp/at_b_deeper$k")"
  diff "$tmp/at_a$k" "$tmp/abs_b_deeper$k" >/dev/null || fail "shard $k/3 differs between relative and absolute paths"
done

for bad in 0/3 4/3 3 a/b 1/0; do
  out=$("$bin" run "$here/reach/scenarios" --shard "$bad" 2>&1); code=$?
  [ $code -eq 2 ] || fail "--shard $bad exits $code"
  grep -q -- "--shard" <<<"$out" || fail "--shard $bad: $out"
done
echo ok
