#!/usr/bin/env bash
# A playtest killed with SIGKILL in the middle of its run leaves a store that
# opens with every value committed before the kill.
set -euo pipefail
bin="$1"
here="$(cd "$(dirname "$0")/.." && pwd)/fixtures/kill"
work="$(mktemp -d)"
trap 'kill -9 "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

for round in 1 2 3; do
  # The last round's output goes too: the new run truncates it only once it has started, and a
  # look before that would find the last round's write.
  rm -f "$work"/prefs.db* "$work/out.txt"
  # Line-buffered output, so the write is seen as it happens (stdbuf preloads a library,
  # which the sanitizer build must be told to accept).
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" stdbuf -oL "$bin/dread" run "$here/long_run.yaml" --prefs "$work/prefs.db" >"$work/out.txt" 2>&1 &
  pid=$!
  # The write of "Level" is committed at the end of its frame, microseconds after it is reported.
  for _ in $(seq 1 400); do
    grep -q 'store .*Level *= 7' "$work/out.txt" 2>/dev/null && break
    sleep 0.05
  done
  grep -q 'store .*Level *= 7' "$work/out.txt" || { echo "round $round: the run never wrote Level"; cat "$work/out.txt"; exit 1; }
  sleep "0.$round"
  kill -9 "$pid" 2>/dev/null || { echo "round $round: the run ended before it could be killed"; cat "$work/out.txt"; exit 1; }
  wait "$pid" 2>/dev/null || true
  if ! "$bin/dread" run "$here/read_back.yaml" --prefs "$work/prefs.db" --quiet >"$work/check.txt" 2>&1; then
    echo "round $round: the store after the kill lacks committed values"
    cat "$work/check.txt"
    exit 1
  fi
  if ls "$work"/prefs.db.damaged* >/dev/null 2>&1; then
    echo "round $round: the store was found damaged"
    exit 1
  fi
done
echo "scenario kill: 3 rounds, every committed value kept"
