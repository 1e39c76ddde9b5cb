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
        # ...and so has each field of an entry of a list of records (a clip, a move).
        stack = [(f"{name}.{field}", p)]
        while stack:
            where, s = stack.pop()
            if isinstance(s, list):
                stack += [(where, x) for x in s]
            elif isinstance(s, dict):
                for k, v in s.items():
                    if k == "properties" and isinstance(v, dict) and set(v) != {"call", "arg"}:  # not a listener
                        for n, q in v.items():
                            if "default" not in q:
                                print(f"FAIL: {where}.{n} has no default in the schema")
                                sys.exit(1)
                            stack.append((f"{where}.{n}", q))
                    elif k not in ("enum", "default"):
                        stack.append((where, v))
# Hover shows a line on every key an editor offers, in scenes and playtests alike.
def said(p):  # its own line, its definition's, or one on each of its alternatives
    return isinstance(p, dict) and bool(p.get("description") or "$ref" in p or
                                        (p.get("anyOf") and all(said(a) for a in p["anyOf"])))
def bare(s, path, out):
    if isinstance(s, list):
        for x in s:
            bare(x, path, out)
    if not isinstance(s, dict):
        return
    for k, v in s.items():
        if k == "properties" and isinstance(v, dict):
            for name, p in v.items():
                if not said(p):
                    out.append(f"{path}.{name}")
                bare(p, f"{path}.{name}", out)
        elif k not in ("enum", "default"):
            bare(v, path, out)
undescribed = []
bare(scene, "scene", undescribed)
bare(schemas["playtest"]["properties"], "playtest", undescribed)
if undescribed:
    print(f"FAIL: keys without a description: {undescribed}")
    sys.exit(1)

for doc in wrong:
    if validators["scene"].is_valid(doc):
        print(f"FAIL: the scene schema accepts {doc}")
        sys.exit(1)
if validators["playtest"].is_valid({"start": "level0", "steps": [{"at": 0, "expect": {"scen": "level0"}}]}):
    print("FAIL: the playtest schema accepts an unknown check")
    sys.exit(1)
# Every step and check has its value's type, and the closed sets are enumerations: an editor marks what check marks.
steps = schemas["playtest"]["properties"]["steps"]["items"]
# A key that steps share with different types is typed per step (if the action is there, then its keys).
def typeless(v):  # a line on hover is no type
    return {k: x for k, x in v.items() if k != "description"} == {}
per_step = {k for rule in steps.get("allOf", []) for k, v in rule["then"]["properties"].items() if not typeless(v)}
untyped = [k for k, v in steps["properties"].items() if typeless(v) and k not in per_step and k not in ("value", "arg")]
untyped += ["expect: " + k for k, v in steps["properties"]["expect"]["properties"].items() if typeless(v)]
if untyped:
    print(f"FAIL: untyped in the playtest schema: {untyped}")
    sys.exit(1)
def playtest(step, **top):
    return {"start": "level0", **top, "steps": [{"at": 0, **step}]}
marked = [
    playtest({"hold": "Use"}, platform="Andriod"),
    playtest({"key": "Escpae"}),
    playtest({"walk": "Player", "to": [0, 0, 1], "speed": "fast"}),
    playtest({"press": ["Use"]}),
    playtest({"walk": "Player", "to": [0, 1]}),
    playtest({"axis": "Mouse X", "value": "left"}),
    playtest({"expect": {"text": {"HUD/Label": 3}}}),
    playtest({"expect": {"active": {"Door": "yes"}}}),
    playtest({"ads": {"show": "completd"}}),
    playtest({"teleport": "Player", "to": [0, 1, 2], "mustArrive": "no"}),
    playtest({"walk": "Player", "to": "Door"}),
    playtest({"drag": [10, 20], "to": [1, 2, 3]}),
    playtest({"touch": "tap"}),
    playtest({"expect": {"agent": {"Gunner": {"state": "investigte"}}}}),
]
for doc in marked:
    if validators["playtest"].is_valid(doc):
        print(f"FAIL: the playtest schema accepts {doc['steps'][0]} {doc.get('platform', '')}")
        sys.exit(1)
for doc in (playtest({"set": "A/Text.text", "value": "changed"}), playtest({"axis": "Mouse X", "value": 0.5}),
            playtest({"key": "Escape"}, platform="IPhonePlayer")):
    for e in validators["playtest"].iter_errors(doc):
        print(f"FAIL: the playtest schema refuses {doc['steps'][0]}: {e.message}")
        sys.exit(1)
print(f"ok: {count} files valid")
PY
