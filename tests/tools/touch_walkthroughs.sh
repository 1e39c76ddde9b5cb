#!/usr/bin/env bash
# The chapters' walkthroughs played by touch are what the script writes from
# the keyboard walkthroughs as they stand.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
python3 "$root/scripts/touch-walkthroughs" --check
