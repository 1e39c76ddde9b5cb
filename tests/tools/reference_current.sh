#!/usr/bin/env bash
# docs/components.md is what `dread describe --markdown` writes from the registry:
# a registration changed without regenerating it fails here.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$1"
fresh="$(mktemp)"
trap 'rm -f "$fresh"' EXIT
if ! "$bin/dread" describe --markdown >"$fresh"; then
  echo "dread describe --markdown failed" >&2
  exit 1
fi
if ! diff -u "$root/docs/components.md" "$fresh"; then
  echo >&2
  echo "docs/components.md is stale. Regenerate it from a build:" >&2
  echo "  build/dread describe --markdown > docs/components.md" >&2
  exit 1
fi
echo "docs/components.md matches the registry"
