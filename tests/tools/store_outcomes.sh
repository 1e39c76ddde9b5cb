#!/usr/bin/env bash
# A store the run cannot write is never a silent success: with its write lock held by another
# program the run tries for its stated time, then says how many keys were not saved and why and
# exits 2; a read-only store is read and said to be read-only; two runs creating one fresh store
# at once both keep their values.
set -uo pipefail
bin="$1/dread"
lock="$1/store_lock"
content="$(cd "$(dirname "$0")/.." && pwd)/fixtures/cli"
tmp=$(mktemp -d); trap 'exec 3>&- 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# playtest NAME PREFS EXPECT: a playtest of the cli fixture that sets PREFS and expects EXPECT.
playtest() {
  printf 'start: menu\ncontent: %s\nprefs: {%s}\nuntil: 0.2\nsteps:\n  - {at: 0.1, expect: {prefs: {%s}}}\n' \
    "$content" "$2" "$3" >"$tmp/$1.yaml"
}
playtest write "Level: 7" "Level: 7"
playtest read "" "Level: 7"
printf 'start: menu\ncontent: %s\nuntil: 0.2\nsteps:\n  - {at: 0.1, expect: {prefs: {Level: 7}}}\n' "$content" >"$tmp/read.yaml"

"$bin" run "$tmp/write.yaml" --prefs "$tmp/p.db" --quiet >/dev/null 2>&1 || fail "a plain run on a store fails"

# The write lock held from before the run starts.
exec 3> >("$lock" "$tmp/p.db" >"$tmp/lock.out" 2>&1)
for _ in $(seq 100); do grep -q locked "$tmp/lock.out" 2>/dev/null && break; sleep 0.05; done
grep -q locked "$tmp/lock.out" || fail "the lock helper did not take the lock: $(cat "$tmp/lock.out")"
playtest more "Level: 7, Extra: 1" "Extra: 1"
start=$(date +%s%N)
out=$("$bin" run "$tmp/more.yaml" --prefs "$tmp/p.db" --quiet 2>&1); code=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
exec 3>&-
[ $code -eq 2 ] || fail "a run whose store stayed locked exits $code: $out"
grep -q "more.yaml: error: 1 preference key was not saved to $tmp/p.db: database is locked" <<<"$out" || fail "the unsaved key is not reported: $out"
grep -q "warning *could not save preferences to $tmp/p.db: database is locked" <<<"$out" || fail "the store's warning during the run is not on the timeline: $out"
[ "$took" -ge 2000 ] || fail "the store gave up after $took ms, before its stated 2 s"
sleep 0.2
"$bin" run "$tmp/read.yaml" --prefs "$tmp/p.db" --quiet >/dev/null 2>&1 || fail "the value stored before the lock is lost"

# A read-only store: read, and reported as read-only; a change is reported as not saved.
mkdir "$tmp/ro"; cp "$tmp/p.db" "$tmp/ro/p.db"
readonly_run() { unshare -r -m sh -c 'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" && shift && exec "$@"' sh "$tmp/ro" "$@"; }
if readonly_run true 2>/dev/null; then
  out=$(readonly_run "$bin" run "$tmp/read.yaml" --prefs "$tmp/ro/p.db" 2>&1); code=$?
  [ $code -eq 0 ] || fail "a read-only store's values are not read (exit $code): $out"
  grep -q "preferences file $tmp/ro/p.db is read-only: its 1 value is read, and changes will not be saved" <<<"$out" || fail "read-only not reported: $out"
  out=$(readonly_run "$bin" run "$tmp/more.yaml" --prefs "$tmp/ro/p.db" --quiet 2>&1); code=$?
  [ $code -eq 2 ] || fail "a change to a read-only store exits $code: $out"
  grep -q "1 preference key was not saved to $tmp/ro/p.db: the file is read-only" <<<"$out" || fail "unsaved keys of a read-only store: $out"
else
  echo "no user namespace for a read-only mount here: the read-only store is not tried"
fi

# Two runs creating one fresh store at once.
for pair in $(seq 8); do
  rm -f "$tmp/fresh.db"*
  playtest a$pair "A: $pair" "A: $pair"
  playtest b$pair "B: $pair" "B: $pair"
  "$bin" run "$tmp/a$pair.yaml" --prefs "$tmp/fresh.db" --quiet >"$tmp/a.out" 2>&1 & first=$!
  "$bin" run "$tmp/b$pair.yaml" --prefs "$tmp/fresh.db" --quiet >"$tmp/b.out" 2>&1; second=$?
  wait $first || fail "pair $pair: the first run failed: $(cat "$tmp/a.out")"
  [ $second -eq 0 ] || fail "pair $pair: the second run failed: $(cat "$tmp/b.out")"
  grep -q "warning" "$tmp/a.out" "$tmp/b.out" && fail "pair $pair: a warning: $(cat "$tmp/a.out" "$tmp/b.out")"
  playtest both "" "A: $pair, B: $pair"
  "$bin" run "$tmp/both.yaml" --prefs "$tmp/fresh.db" --quiet >"$tmp/both.out" 2>&1 || fail "pair $pair lost a run's value: $(cat "$tmp/both.out")"
done
echo ok
