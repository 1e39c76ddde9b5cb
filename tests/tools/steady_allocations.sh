#!/usr/bin/env bash
# No steady frame of the sample levels' walkthroughs allocates (see steady_allocations.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$1/steady_allocations" "$root"/content/scenarios/walkthrough/*.yaml
