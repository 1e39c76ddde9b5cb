#!/usr/bin/env bash
# Every scene and playtest of the game and of the test content is valid against
# the schemas `dread schema` prints, so an editor using them marks no right file.
set -uo pipefail
bin="$1/dread"
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bin" schema >"$tmp/scene.json" || fail "dread schema exits $?"
"$bin" schema playtest >"$tmp/playtest.json" || fail "dread schema playtest exits $?"
"$bin" schema nonsense >/dev/null 2>"$tmp/err"; code=$?
[ $code -eq 2 ] || fail "an unknown schema exits $code, not 2"
grep -qx "dread schema: error: unknown schema 'nonsense' (schemas: scene, playtest)" "$tmp/err" || fail "$(cat "$tmp/err")"

python3 - "$tmp" "$root" <<'PY' || exit 1
import json, pathlib, sys
import jsonschema, yaml

tmp, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
schemas = {k: json.loads((tmp / f"{k}.json").read_text()) for k in ("scene", "playtest")}
for s in schemas.values():
    jsonschema.Draft7Validator.check_schema(s)
validators = {k: jsonschema.Draft7Validator(s) for k, s in schemas.items()}

def files(kind):
    for content in (root / "content", root / "tests/content"):
        folder = content / ("scenes" if kind == "scene" else "scenarios")
        yield from sorted(folder.rglob("*.yaml"))
        yield from sorted(folder.rglob("*.json"))

bad, count = [], 0
for kind in ("scene", "playtest"):
    for f in files(kind):
        count += 1
        doc = yaml.safe_load(f.read_text()) if f.suffix == ".yaml" else json.loads(f.read_text())
        for e in validators[kind].iter_errors(doc):
            bad.append(f"{f.relative_to(root)}: {'/'.join(map(str, e.absolute_path))}: {e.message[:200]}")
if bad:
    print("\n".join(bad[:40]))
    print(f"FAIL: {len(bad)} schema errors")
    sys.exit(1)
if count < 100:
    print(f"FAIL: only {count} files found under content/ and tests/content/")
    sys.exit(1)

# The schema marks what it is for: an unknown type, a misspelt field, a wrong enum value.
wrong = [
    {"objects": [{"name": "A", "components": [{"DoorScrip": {}}]}]},
    {"objects": [{"name": "A", "components": [{"FuseMission": {"Obj3": "B"}}]}]},
    {"objects": [{"name": "A", "components": [{"SmoothMouse": {"axes": "MouseZ"}}]}]},
    {"objects": [{"name": "A", "position": [0, 1]}]},
    {"objects": [{"name": "A", "components": [{"Light": {"color": [255, 0, 0, 200]}}]}]},
    {"objects": [{"name": "A", "components": [{"Text": {"alignment": "MiddleCentre"}}]}]},
    {"objects": [{"name": "A", "components": [{"PauseMenu": {"pauseMenu": "A"}}]}]},
    {"objects": [{"name": "A", "components": ["Ligth"]}]},
]
# Every type and every field an editor offers has its description and default.
scene = schemas["scene"]
for name, d in scene["definitions"].items():
    if name in ("component", "object"):
        continue
    if "description" not in d:
        print(f"FAIL: type {name} has no description in the schema")
        sys.exit(1)
    for field, p in d["anyOf"][0]["properties"].items():
        if "default" not in p:
            print(f"FAIL: {name}.{field} has no default in the schema")
            sys.exit(1)

for doc in wrong:
    if validators["scene"].is_valid(doc):
        print(f"FAIL: the scene schema accepts {doc}")
        sys.exit(1)
if validators["playtest"].is_valid({"start": "level0", "steps": [{"at": 0, "expect": {"scen": "level0"}}]}):
    print("FAIL: the playtest schema accepts an unknown check")
    sys.exit(1)
print(f"ok: {count} files valid")
PY
