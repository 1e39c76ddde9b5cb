#!/usr/bin/env bash
# Every behaviour class of the game stands in some scene of the game's build
# manifest. The classes that still wait for a level are listed in
# still_unplaced_classes.txt; the check fails for a class missing from a level
# that is not listed, and for a listed class that has been placed, so the list
# only shrinks.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$1/unplaced_classes" "$here/../../content" --expect-unplaced "$here/still_unplaced_classes.txt"
