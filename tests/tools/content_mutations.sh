#!/usr/bin/env bash
# The content mutation check: on a fixture it names the mutations a weak
# walkthrough lets through and passes a walkthrough that checks them; on the
# game, one level of each chapter has a walkthrough that catches every mutation
# (scripts/mutate-content --all plays every level).
set -uo pipefail
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail=0
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cp -r "$root/tests/fixtures/mutations" "$scratch/weak"
out="$(python3 "$root/scripts/mutate-content" --dread "$bin/dread" --content "$scratch/weak" -j 2 hall)"
code=$?
if [ $code -ne 1 ] || ! grep -q "0 of 2 mutations caught" <<<"$out" ||
   ! grep -q "survived: scare: Lamp (switched by LampSwitch: NewTrigger.ObjTrigger) hollowed" <<<"$out"; then
  echo "a walkthrough that checks only the lamp's activity: expected exit 1 naming Lamp and Glow, got $code:"
  echo "$out"; fail=1
fi

cp -r "$root/tests/fixtures/mutations" "$scratch/strong"
sed -i 's/expect: {active: {Lamp: true}}/expect: {active: {Lamp: true}, has: {Lamp: {Light: true}, Glow: {Light: true}}}/' \
  "$scratch/strong/scenarios/walkthrough/hall.yaml"
out="$(python3 "$root/scripts/mutate-content" --dread "$bin/dread" --content "$scratch/strong" -j 2 hall)"
code=$?
if [ $code -ne 0 ] || ! grep -q "2 of 2 mutations caught (scare 2/2)" <<<"$out"; then
  echo "a walkthrough that checks the lights: expected every mutation caught, got $code:"
  echo "$out"; fail=1
fi

# A walkthrough that fails on the level as it is: reported, not counted as catching.
cp -r "$root/tests/fixtures/mutations" "$scratch/broken"
sed -i 's/Lamp: true/Lamp: false/' "$scratch/broken/scenarios/walkthrough/hall.yaml"
out="$(python3 "$root/scripts/mutate-content" --dread "$bin/dread" --content "$scratch/broken" -j 2 hall)"
code=$?
if [ $code -ne 1 ] || ! grep -q "the walkthrough fails on the level as it is" <<<"$out"; then
  echo "a walkthrough failing on the unchanged level: expected exit 1 saying so, got $code:"
  echo "$out"; fail=1
fi

out="$(python3 "$root/scripts/mutate-content" --dread "$bin/dread" -j 2 level1 level12 level22)"
code=$?
if [ $code -ne 0 ]; then
  echo "the game's walkthroughs let mutations through:"; echo "$out"; fail=1
fi
exit $fail
