#!/usr/bin/env bash
# Each wing includes only wings below it:
#   host/core < host/files < host/platform < host/fps < host's root (runtime, services)
#   < the game's folders < playtest/ < view/ < app/
# (tests/, bench/ and fuzz/ stand above them all). Every include, quoted or
# angled, relative or not, is resolved to the file it names before it is judged.
# Besides: the game's folders reach the run only through services.hpp (never the
# runtime itself or the host-internal run context) and never include the test
# doubles of host/testing/, which only the command and the tests register.
#
#   layers.sh [BUILD_DIR] [--root DIR]   (the tree to check: this checkout, or DIR)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root="$(cd "$2" && pwd)"; shift 2 ;;
    *) shift ;;
  esac
done
cd "$root"

game='flow missions story map enemies motion'

# Rank of a path relative to the root, into $rank; -1 for a folder no rank is given.
rankOf() {
  case "$1" in
    host/core/*) rank=0 ;;
    host/files/*) rank=1 ;;
    host/platform/*) rank=2 ;;
    host/fps/*) rank=3 ;;
    host/testing/*) rank=4 ;;
    host/*/*) rank=-1 ;;  # a wing this check does not know yet
    host/*) rank=4 ;;
    flow/* | missions/* | story/* | map/* | enemies/* | motion/*) rank=5 ;;
    playtest/*) rank=6 ;;
    view/*) rank=7 ;;
    app/*) rank=8 ;;
    tests/* | bench/* | fuzz/*) rank=9 ;;
    *) rank=-1 ;;
  esac
}
name=(core files platform fps "host root" game playtest view app "tests, benchmarks and fuzz targets")
isGame() { case "$1" in flow/* | missions/* | story/* | map/* | enemies/* | motion/*) return 0 ;; esac; return 1; }

sources() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -type f | sed 's|^\./||'
  fi | grep -E '\.(hpp|cpp|h|cc)$' | grep -vE '^(build[^/]*|\.git)/'
}

# A path without "." and ".." parts, into $normal ("../" left in front for one above the root).
normalise() {
  local IFS=/ part
  local -a out=()
  for part in $1; do
    case "$part" in
      '' | .) ;;
      ..) if [ ${#out[@]} -gt 0 ] && [ "${out[-1]}" != .. ]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  normal="${out[*]}"
}

# The file an include names, relative to the root, into $target; empty for one outside
# the tree (a system header). A quoted include is looked for beside the file first, as
# the compiler does.
resolve() {
  local from="$1" inc="$2" kind="$3" dir
  dir="${from%/*}"
  [ "$dir" = "$from" ] && dir=.
  target=
  if [ "$kind" = quote ] && [ -f "$dir/$inc" ]; then
    normalise "$dir/$inc"
    target="$normal"
  elif [ -f "$inc" ]; then
    normalise "$inc"
    target="$normal"
  fi
}

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}
while IFS= read -r file; do
  rankOf "$file"
  own=$rank
  if [ "$own" -lt 0 ]; then
    fault "$file: error: the layering check gives no rank to this folder; add it to tests/tools/layers.sh"
    continue
  fi
  while IFS=: read -r line text; do
    if [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      resolve "$file" "${BASH_REMATCH[1]}" quote
    elif [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      resolve "$file" "${BASH_REMATCH[1]}" angle
    else
      continue
    fi
    [ -z "$target" ] && continue
    case "$target" in ../*) continue ;; esac  # outside the tree
    rankOf "$target"
    r=$rank
    [ "$r" -lt 0 ] && continue  # reported as a file of its own
    if [ "$r" -gt "$own" ]; then
      fault "$file:$line: error: ${name[$own]} includes $target, which is above it (${name[$r]})"
    elif isGame "$file" && { [ "$target" = host/runtime.hpp ] || [ "$target" = host/core/run_context.hpp ]; }; then
      fault "$file:$line: error: a behaviour includes $target; behaviours reach the run through host/services.hpp"
    elif isGame "$file" && [[ "$target" == host/testing/* ]]; then
      fault "$file:$line: error: a behaviour includes $target; the test doubles are registered by the command and the tests alone"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(sources)

# The runtime's own accessor is for the command, the harness and tests.
while IFS= read -r hit; do
  fault "$hit: error: a behaviour calls rt(); behaviours reach the run through host/services.hpp"
done < <(sources | while IFS= read -r f; do isGame "$f" && echo "$f"; done |
         xargs -r grep -nE '(^|[^A-Za-z0-9_])rt\(\)' | cut -d: -f1,2)

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) against the layers"
  exit 1
fi
echo "layers: every include points down"
