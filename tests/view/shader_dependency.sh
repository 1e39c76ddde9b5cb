#!/usr/bin/env bash
# The built-in shader source is made from content/shaders when the build configures: every shader
# file must be an input of the build's own regeneration, so that editing one reaches the next
# incremental build. Asked of Ninja without building anything; other generators are skipped.
set -uo pipefail
build="$1"; src="$2"; generator="${3:-}"
[ "$generator" = "Ninja" ] && command -v ninja >/dev/null || { echo "not a Ninja build: skipped"; exit 77; }
inputs=$(ninja -C "$build" -t query build.ninja 2>&1) || { echo "ninja -t query failed: $inputs"; exit 1; }
for f in "$src"/content/shaders/*; do
  grep -qF "$f" <<<"$inputs" || { echo "FAIL: $f is not an input of build.ninja: editing it is not rebuilt"; exit 1; }
done
echo "ok: $(ls "$src"/content/shaders | wc -l) shader files regenerate the build"
