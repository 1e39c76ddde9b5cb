#!/usr/bin/env bash
# The tools around the build: bootstrap's words, make demo's target and story, readable
# names of parameterised tests, the cross-build comparison's progress.
set -uo pipefail
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

# bootstrap, against stand-ins for dpkg-query, apt-get and sudo (a test never installs anything).
stubs="$tmp/stubs"; mkdir -p "$stubs"
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
case " ${MISSING:-} " in *" $pkg "*) exit 1 ;; esac
printf 'install ok installed'
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$LOG"
[ "$1" = update ] && exit 0
echo "Reading package lists..."
for p in "$@"; do case "$p" in -*|install) ;; *) echo "Unpacking $p (1.0-1) ..."; echo "Setting up $p (1.0-1) ..." ;; esac; done
STUB
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*
out=$(PATH="$stubs:$PATH" LOG="$tmp/apt.log" DREAD_BULLET_SOURCE=given DREAD_RECAST_SOURCE=given "$root/scripts/bootstrap" 2>&1); code=$?
[ $code -eq 0 ] && [ -z "$out" ] || fail "bootstrap with everything present says '$out' (exit $code)"
[ ! -e "$tmp/apt.log" ] || fail "bootstrap ran apt-get with everything present"
out=$(PATH="$stubs:$PATH" LOG="$tmp/apt.log" DREAD_BULLET_SOURCE=given DREAD_RECAST_SOURCE=given MISSING="libglm-dev xvfb" "$root/scripts/bootstrap" 2>&1); code=$?
[ $code -eq 0 ] || fail "bootstrap exits $code: $out"
grep -qx "bootstrap: 2 of [0-9]* packages missing: libglm-dev xvfb" <<<"$out" || fail "bootstrap does not name what it installs: $out"
grep -qx "bootstrap:   libglm-dev (1.0-1) ..." <<<"$out" && grep -qx "bootstrap:   xvfb (1.0-1) ..." <<<"$out" ||
  fail "bootstrap does not say what it sets up as it goes: $out"
grep -q "Unpacking" <<<"$out" && fail "bootstrap passes apt-get's chatter on: $out"
grep -q "install -y .*libglm-dev xvfb" "$tmp/apt.log" || fail "bootstrap installed: $(cat "$tmp/apt.log")"

# make demo builds the command alone.
out=$(make -n -C "$root" demo BUILD="$tmp/b" 2>&1) || fail "make -n demo: $out"
grep -q -- "--build $tmp/b .*--target dread\$" <<<"$out" || fail "make demo builds more than the command: $out"

# Parameterised tests list under readable names: no printed bytes of a parameter.
out=$("$bin/dread_tests" --gtest_list_tests 2>&1) || fail "dread_tests --gtest_list_tests: $out"
grep -q "byte object" <<<"$out" && fail "a parameterised test prints raw bytes: $(grep "byte object" <<<"$out" | head -3)"
LC_ALL=C grep -q '[^ -~]' <<<"$out" && fail "a test name holds bytes beyond ASCII"

# The cross-build comparison counts as it goes.
out=$("$root/scripts/same-across-builds" "$bin" "$bin" "$root/content/scenarios/demo.yaml" \
      "$root/tests/fixtures/cli/scenarios/mixed.json" 2>&1) || fail "same-across-builds: $out"
grep -qx "\[1/2\] content/scenarios/demo.yaml" <<<"$out" && grep -qx "\[2/2\] tests/fixtures/cli/scenarios/mixed.json" <<<"$out" ||
  fail "same-across-builds shows no progress: $out"
tail -n 1 <<<"$out" | grep -q "^same across builds: 2 scenarios, timelines and traces ([0-4] of 4 runs reused from ctest)$" ||
  fail "same-across-builds: $out"
# Every playtest that differs is named, timeline or trace, not only the first; recordings that
# ctest left newer than the build's dread are compared without playing again.
other="$tmp/other"; mkdir -p "$other"
cat >"$other/dread" <<STUB
#!/usr/bin/env bash
"$bin/dread" "\$@"; rc=\$?
case "\$*" in
  *demo.yaml*) echo "a line the other build prints" ;;
  *mixed.json*) for a in "\$@"; do case "\$a" in *.jsonl|*.trace) echo '{"kind":"extra"}' >>"\$a" ;; esac; done ;;
esac
exit \$rc
STUB
chmod +x "$other/dread"
out=$("$root/scripts/same-across-builds" "$bin" "$other" "$root/content/scenarios/demo.yaml" \
      "$root/tests/fixtures/cli/scenarios/mixed.json" 2>&1) && fail "same-across-builds passes two builds that differ: $out"
grep -qx "differs between $bin and $other (timeline): content/scenarios/demo.yaml" <<<"$out" &&
  grep -qx "differs between $bin and $other (trace): tests/fixtures/cli/scenarios/mixed.json" <<<"$out" &&
  tail -n 1 <<<"$out" | grep -qx "2 of 2 scenarios differ between $bin and $other" ||
  fail "same-across-builds does not report every playtest that differs: $out"
mkdir -p "$other/playtests"
rec() { (cd "$bin" && "$root/scripts/record-playtest" ./dread "$1" "$other/playtests/$2" >/dev/null 2>&1) || true; }
rec "$root/content/scenarios/demo.yaml" content.scenarios.demo.yaml
rec "$root/tests/fixtures/cli/scenarios/mixed.json" tests.fixtures.cli.scenarios.mixed.json
out=$("$root/scripts/same-across-builds" "$bin" "$other" "$root/content/scenarios/demo.yaml" \
      "$root/tests/fixtures/cli/scenarios/mixed.json" 2>&1) ||
  fail "same-across-builds played again what the recordings hold (played, the other build differs): $out"
tail -n 1 <<<"$out" | grep -q "^same across builds: 2 scenarios, timelines and traces ([2-4] of 4 runs reused from ctest)$" ||
  fail "same-across-builds does not count the recordings: $out"
# make demo tells chapter 1 in a player's words and leaves its pictures and sound in the folder it names.
out=$(cd "$root" && scripts/demo "$bin" "$tmp/demo" 2>&1) || fail "scripts/demo: $out"
for line in "You enter the farmhouse (level 1)." "You take the hammer off the kitchen shelf." "GOAL: all four fuses found." \
            "Progress stored: level 2 is open." "SCARE: a scream (Sounds/DoorScare)." "The cultist falls and is gone." \
            "GOAL: chapter 1 complete." "You enter the supply depot (chapter 2)."; do
  grep -qF -- "$line" <<<"$out" || fail "the demo does not tell '$line': $out"
done
grep -qE "^ +[0-9]+\.[0-9] s  FIGHT: you are hit" <<<"$out" || fail "the demo tells no hit, with its time: $out"
tail -n 1 <<<"$out" | grep -qF "$tmp/demo/" || fail "the demo does not name its folder: $out"
for f in 1_farmhouse_kitchen.png 2_cellar_figure.png 3_house_scare.png 4_back_room.png 5_yard_fight.png 6_hanged_figure.png house_scares.wav; do
  [ -s "$tmp/demo/$f" ] || fail "the demo wrote no $f"
done
echo "tooling: all checks hold"
