#!/usr/bin/env bash
# `dread check FILE` on level-shaped scene files (rooms of ten objects with rotations,
# tags, volumes, doors referring to other rooms by path and fuses whose event calls a
# counter, a player whose eye is the main camera, as BM_SceneLoadLevel reads) of 1,000, 10,000 and 20,000 objects and on a
# one-object file, timed as a whole command by farm-bench; with a second build, side
# by side with it (the ratio is this build's time over that one's).
#
#   bench/check_command.sh BUILD [BASELINE_BUILD]
set -euo pipefail
a="$1/dread"; b="${2:+$2/dread}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scenes"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def level(n):
    rooms = (n + 9) // 10
    s = ['objects:\n  - name: HUD\n    children:\n      - name: FuseLabel\n        components:\n'
         '          - Text: {text: "0"}\n          - FuseMission: {textObj: HUD, Obj1: Room0, Obj2: HUD/FuseLabel}\n'
         '  - name: Player\n    tag: Player\n    components:\n      - CharacterController: {height: 1.8}\n'
         '    children:\n      - name: Eye\n        tag: MainCamera\n        components:\n          - Camera\n'
         '          - CameraController: {playerObj: Player}\n'
         '  - name: DoorFx\n    components:\n      - AudioSource: {}\n']
    for r in range(rooms):
        s.append(f'  - name: Room{r}\n    position: [{r % 50 * 10}, 0, {r // 50 * 10}]\n    children:\n')
        for k in range(10):
            if r * 10 + k >= n: break
            other = (r * 7919 + k * 31) % rooms
            s.append(f'      - name: Item{k}\n        tag: {"Fuse" if k == 0 else "Untagged"}\n'
                     f'        position: [{k}, 0.5, 1]\n        rotation: [0, {k * 36}, 0]\n        components:\n'
                     f'          - BoxCollider: {{size: [1, 2, 0.2], isTrigger: {"true" if k == 0 else "false"}}}\n')
            if k == 0: s.append('          - FuseCollect: {onDie: [HUD/FuseLabel/FuseMission.GetThoseFuses]}\n')
            else: s.append(f'          - DoorScript: {{myFx: DoorFx, lockedText: Room{other}/Item{9 - k}}}\n')
    return ''.join(s)
names = {'one': 'objects:\n  - name: Lamp\n    position: [0, 1, 0]\n    components:\n      - BoxCollider: {size: [1, 1, 1]}\n'}
for n in (1000, 10000, 20000): names[f'level{n // 1000}k'] = level(n)
for name, text in names.items(): open(f'{work}/scenes/{name}.yaml', 'w').write(text)
open(f'{work}/build.yaml', 'w').write('scenes: [' + ', '.join(names) + ']\n')
PY
for f in one level1k level10k level20k; do
  echo "== $f"
  # Each file checks clean in both builds, so that neither times a report the other does not print.
  for d in "$a" ${b:+"$b"}; do "$d" check "$work/scenes/$f.yaml" >/dev/null || { echo "$d check $f: not clean"; exit 1; }; done
  if [ -n "$b" ]; then
    farm-bench -n 11 --timeout 600 --vs "$b check $work/scenes/$f.yaml" -- "$a" check "$work/scenes/$f.yaml"
  else
    farm-bench -n 11 --timeout 600 -- "$a" check "$work/scenes/$f.yaml"
  fi
done
