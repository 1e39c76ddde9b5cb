#!/usr/bin/env bash
# The same scenario gives the same timeline and trace, byte for byte, run after run.
set -euo pipefail
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
count=0
while IFS= read -r scenario; do
  for run in 1 2; do
    "$bin/dread" run "$scenario" --trace "$work/trace$run.jsonl" >"$work/out$run.txt" 2>&1 || true
  done
  if ! cmp -s "$work/out1.txt" "$work/out2.txt" || ! cmp -s "$work/trace1.jsonl" "$work/trace2.jsonl"; then
    echo "not deterministic: $scenario"
    diff "$work/out1.txt" "$work/out2.txt" | head -20
    exit 1
  fi
  count=$((count + 1))
done < <(find "$root/content/scenarios" "$root/tests/content/scenarios" \( -name '*.yaml' -o -name '*.json' \) | sort)
echo "deterministic: $count scenarios gave the same output twice"
