#!/usr/bin/env bash
# `dread check` over several paths, as JSON lines, on the manifest and assets
# files themselves; and a command that does not exist.
set -uo pipefail
bin="$1/dread"
fixtures="$(cd "$(dirname "$0")/.." && pwd)/fixtures"
cli="$fixtures/cli"
fail() { echo "FAIL: $*"; exit 1; }

# Several paths: each is checked, the errors of all are reported, one closing line.
out=$("$bin" check "$cli/scenarios/mixed.json" "$cli/scenes/broken.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "check of a good and a broken file exits $code: $out"
grep -q "broken.yaml:5:9: error: " <<<"$out" || fail "the second path is not checked: $out"
grep -q "errors in .*mixed.json .*broken.yaml" <<<"$out" || fail "the closing line does not name both paths: $out"
out=$("$bin" check "$cli/scenarios/mixed.json" "$cli/scenarios/paths.yaml" 2>&1); code=$?
[ $code -eq 0 ] || fail "check of two good playtests exits $code: $out"
grep -q "^ok: 2 files checked, 1 warning" <<<"$out" || fail "two files not counted: $out"
out=$("$bin" check "$cli/scenarios/mixed.json" "$cli/nothing.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "a missing path among good ones exits $code"
grep -q "nothing.yaml: error: no such file or folder" <<<"$out" || fail "the missing path is not named: $out"

# JSON lines on stdout, one object per diagnostic, with its place and severity.
json=$("$bin" check "$cli/scenes/broken.yaml" "$cli/scenarios/paths.yaml" --format json 2>/dev/null); code=$?
[ $code -eq 2 ] || fail "--format json exits $code"
grep -q '^{"column":9,"file":".*broken.yaml","line":5,"message":".*","severity":"error"}$' <<<"$json" ||
  fail "no JSON line for broken.yaml:5:9: $json"
grep -q '"line":4,"message":"no object at '"'"'Nxt'"'"' in scene menu.*"severity":"warning"' <<<"$json" ||
  fail "the warning is not a JSON line: $json"
if grep -v '^{.*}$' <<<"$json" | grep -q .; then fail "stdout holds more than JSON lines: $json"; fi
"$bin" check "$cli/scenes/broken.yaml" --format xml >/dev/null 2>&1 && fail "--format xml is accepted"

# The manifest and the assets file are checked as what they are, not as scenes.
out=$("$bin" check "$fixtures/check_assets/assets.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "check of broken assets exits $code: $out"
grep -q "check_assets/assets.yaml:2:14: error: clip 'door_open' needs its sound file" <<<"$out" || fail "assets error: $out"
if grep -qi "objects\|component" <<<"$out"; then fail "assets.yaml checked as a scene: $out"; fi
out=$("$bin" check "$cli/build.yaml" 2>&1); code=$?
[ $code -eq 0 ] || fail "check of a good manifest exits $code: $out"
grep -q "^ok: 1 file checked" <<<"$out" || fail "manifest check: $out"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scenes"
printf 'scenes: [menu, lost]\n' >"$tmp/build.yaml"
printf 'objects: []\n' >"$tmp/scenes/menu.yaml"
out=$("$bin" check "$tmp/build.yaml" 2>&1); code=$?
[ $code -eq 2 ] || fail "a manifest naming a missing scene exits $code: $out"
grep -q "build.yaml:1:16: error: scene 'lost' has no file scenes/lost.yaml" <<<"$out" || fail "manifest error: $out"

# Paths are looked up in every scene a playtest can be in: after the menu's button, the level's too.
out=$("$bin" check "$fixtures/reach/scenarios/walkthrough.yaml" 2>&1); code=$?
[ $code -eq 0 ] || fail "paths missing from every scene are warnings, yet check exits $code: $out"
grep -q "walkthrough.yaml:6:31: warning: no object at 'HUD/Stroy' in any scene it can be in then (menu, level); did you mean 'HUD/Story' (in level)?" <<<"$out" ||
  fail "a path of the next scene misspelt: $out"
grep -q "walkthrough.yaml:7:21: warning: no object at 'Playr' .*did you mean 'Player' (in level)?" <<<"$out" || fail "walk path: $out"
grep -q "walkthrough.yaml:9:33: warning: no object at 'Next' in scene level$" <<<"$out" || fail "the certain scene after expect: $out"
if grep -q "walkthrough.yaml:5:" <<<"$out"; then fail "a path of the level the menu leads to is reported: $out"; fi
if grep -q "walkthrough.yaml:11:" <<<"$out"; then fail "a template's copy is not known to bear the template's AI: $out"; fi
grep -q "walkthrough.yaml:12:32: warning: 'Ghoul\[0\]' in scene level has no Light" <<<"$out" || fail "a copy's missing component: $out"
grep -q "walkthrough.yaml:14:33: warning: no object at 'ConsentDialog' in scene level$" <<<"$out" ||
  fail "the consent dialog where no PolicyMenu makes it: $out"

# The shipped game's playtests name nothing the checker cannot find: no warning to learn to ignore.
out=$("$bin" check "$fixtures/../../content" 2>&1); code=$?
[ $code -eq 0 ] || fail "check of the game exits $code: $out"
if grep -q "warning" <<<"$out"; then fail "the game's content checks with warnings: $out"; fi

# A first word that is no command.
out=$("$bin" frob 2>&1); code=$?
[ $code -eq 2 ] || fail "dread frob exits $code"
grep -q "unknown command 'frob'" <<<"$out" || fail "dread frob: $out"
grep -q "commands: .*run.*check" <<<"$out" || fail "dread frob does not list the commands: $out"
out=$("$bin" chek x 2>&1)
grep -q "did you mean 'check'" <<<"$out" || fail "a near command is not suggested: $out"
echo ok
