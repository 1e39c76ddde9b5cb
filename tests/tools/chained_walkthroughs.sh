#!/usr/bin/env bash
# The walkthroughs of the chapters and of the whole game play the levels'
# own walkthroughs one after the other: they must be what the script writes
# from the levels' files as they stand.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/scripts/chain-walkthroughs" --check
