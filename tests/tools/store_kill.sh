#!/usr/bin/env bash
# SIGKILLs a process that commits to the preference store in a tight loop, at several moments,
# and checks after each kill that the file opens with the last printed commit, whole.
set -euo pipefail

bin="${1:?usage: store_kill.sh BINARY_DIR}/store_kill_child"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/dread_store_kill.XXXXXX")"
child=""
cleanup() {
  if [[ -n "$child" ]]; then kill -KILL "$child" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

db="$tmp/profile/prefs.db"
# Commits to wait for before each kill, and extra sleep after them, so kills land at varied points.
waits=(200 350 500 300 800)
delays=(0 0.013 0.002 0.037 0.021)
previous=0

for round in "${!waits[@]}"; do
  out="$tmp/out.$round"
  "$bin" "$db" >"$out" 2>"$tmp/err.$round" &
  child=$!
  # Bounded wait (about 20 s) so a stuck child fails the test instead of hanging it.
  for _ in $(seq 2000); do
    (( $(wc -l <"$out") >= waits[round] )) && break
    kill -0 "$child" 2>/dev/null || break
    sleep 0.01
  done
  sleep "${delays[round]}"
  kill -KILL "$child" 2>/dev/null || true
  status=0
  wait "$child" 2>/dev/null || status=$?
  child=""
  if (( status != 137 )); then
    echo "round $round: child was not killed mid-run (exit status $status)" >&2
    cat "$tmp/err.$round" >&2
    exit 1
  fi
  # Only whole lines count: a line is printed in one write after its commit returned.
  last="$(grep -E '^[0-9]+$' "$out" | tail -n 1 || true)"
  if [[ -z "$last" ]] || (( $(wc -l <"$out") < waits[round] )); then
    echo "round $round: child printed too few commits before the kill" >&2
    exit 1
  fi
  if (( last <= previous )); then
    echo "round $round: child did not continue from the previous round ($previous -> $last)" >&2
    exit 1
  fi
  "$bin" --check "$db" "$last"
  previous="$last"
  if compgen -G "$db.damaged*" >/dev/null; then
    echo "round $round: the store was moved aside as damaged" >&2
    exit 1
  fi
done
echo "store_kill: ${#waits[@]} kills, every committed value recovered"
