#!/usr/bin/env bash
# Each wing includes only wings below it:
#   host/core < host/files < host/platform < host/fps < host's root (runtime, services)
#   < the game's folders < app/ and view/
# and the game's folders reach the run only through services.hpp: never the
# runtime itself or the host-internal run context.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

rank() {
  case "$1" in
    host/core/*) echo 0 ;;
    host/files/*) echo 1 ;;
    host/platform/*) echo 2 ;;
    host/fps/*) echo 3 ;;
    host/*/*) echo -1 ;;  # a wing this check does not know yet
    host/*) echo 4 ;;
    flow/* | missions/* | story/* | map/* | enemies/* | motion/* | menus/*) echo 5 ;;
    app/* | view/*) echo 6 ;;
    *) echo -1 ;;
  esac
}
name=(core files platform fps "host root" game "app/view")

faults=0
while IFS= read -r file; do
  own=$(rank "$file")
  [ "$own" -lt 0 ] && continue
  while IFS=: read -r line inc; do
    inc=${inc#*\"}
    inc=${inc%%\"*}
    r=$(rank "$inc")
    [ "$r" -lt 0 ] && continue
    if [ "$r" -gt "$own" ]; then
      echo "$file:$line: error: ${name[$own]} includes $inc, which is above it (${name[$r]})"
      faults=$((faults + 1))
    elif [ "$own" -eq 5 ] && { [ "$inc" = host/runtime.hpp ] || [ "$inc" = host/core/run_context.hpp ]; }; then
      echo "$file:$line: error: a behaviour includes $inc; behaviours reach the run through host/services.hpp"
      faults=$((faults + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(git ls-files --cached --others --exclude-standard -- host flow missions story map enemies motion menus app view |
         grep -E '\.(hpp|cpp|h|cc)$')

# The runtime's own accessor is for the command, the harness and tests.
while IFS= read -r hit; do
  echo "$hit: error: a behaviour calls rt(); behaviours reach the run through host/services.hpp"
  faults=$((faults + 1))
done < <(git ls-files --cached --others --exclude-standard -- flow missions story map enemies motion menus |
         grep -E '\.(hpp|cpp)$' | xargs -r grep -nE '(^|[^A-Za-z0-9_])rt\(\)' | cut -d: -f1,2)

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) against the layers"
  exit 1
fi
echo "layers: every include points down"
