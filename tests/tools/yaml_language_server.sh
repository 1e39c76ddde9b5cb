#!/usr/bin/env bash
# The schemas as a real editor uses them: the YAML language server, driven over
# LSP, marks the planted mistakes of a scene and a playtest at the lines `dread
# check` gives, marks nothing in right files, completes a component type as a
# correct entry with its description, and shows a field's help on hover.
# The server is installed from the npm registry into the build tree once; the
# test is skipped (exit 77) only when npm cannot reach the registry.
set -uo pipefail
bindir="$1"
bin="$bindir/dread"
root="$(cd "$(dirname "$0")/../.." && pwd)"
version=1.25.0
prefix="$bindir/yaml-language-server-$version"
server="$prefix/node_modules/yaml-language-server/bin/yaml-language-server"
fail() { echo "FAIL: $*"; exit 1; }

if [ ! -f "$server" ]; then
  command -v npm >/dev/null && command -v node >/dev/null || { echo "SKIP: node and npm are not installed"; exit 77; }
  if ! npm ping >/dev/null 2>&1; then echo "SKIP: npm cannot reach its registry"; exit 77; fi
  mkdir -p "$prefix"
  npm install --prefix "$prefix" --no-audit --no-fund --silent "yaml-language-server@$version" >"$prefix/install.log" 2>&1 ||
    fail "npm install yaml-language-server@$version: $(tail -5 "$prefix/install.log")"
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$bin" schema >"$tmp/scene.json" || fail "dread schema exits $?"
"$bin" schema playtest >"$tmp/playtest.json" || fail "dread schema playtest exits $?"
fixtures="$root/tests/fixtures/editor"
good_scene="$root/tests/content/scenes/designer_cellar.yaml"
good_playtest="$root/tests/content/scenarios/designer/cellar.yaml"

# What check says of the bad scenes, for the lines the editor must agree on.
"$bin" check "$fixtures/bad_scene.yaml" >"$tmp/check.txt" 2>&1
"$bin" check "$root/tests/fixtures/required" >>"$tmp/check.txt" 2>&1
"$bin" check "$fixtures/misspelt_values.yaml" >>"$tmp/check.txt" 2>&1

python3 - "$tmp" "$server" "$root" "$good_scene" "$good_playtest" "$fixtures" <<'PY' || exit 1
import json, pathlib, re, subprocess, sys

tmp, server, root = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
good_scene, good_playtest, fixtures = sys.argv[4], sys.argv[5], pathlib.Path(sys.argv[6])
bad_scene, bad_playtest = str(fixtures / "bad_scene.yaml"), str(fixtures / "bad_playtest.yaml")
misspelt = str(fixtures / "misspelt_values.yaml")  # closed sets and types of a playtest's values
house = str(root / "tests/fixtures/required/scenes/house.yaml")  # what only the whole scene shows
lamps = str(root / "tests/fixtures/required/scenes/lamps.yaml")

def line_of(path, text):  # 0-based line of the first line holding text
    for i, l in enumerate(pathlib.Path(path).read_text().splitlines()):
        if text in l:
            return i, l.index(text)
    sys.exit(f"FAIL: {path} has no line with {text!r}")

ring = [i for i, l in enumerate(pathlib.Path(bad_scene).read_text().splitlines()) if l.strip() == "- Li"][0]
hover_line, hover_col = line_of(good_scene, "doorName")
type_line, type_col = line_of(good_scene, "DoorScript")
job = {
    "root": str(root),
    "schemas": {
        "file://" + str(tmp / "scene.json"): ["**/scenes/designer_cellar.yaml", "**/editor/bad_scene.yaml",
                                              "**/required/scenes/house.yaml", "**/required/scenes/lamps.yaml"],
        "file://" + str(tmp / "playtest.json"): ["**/designer/cellar.yaml", "**/editor/bad_playtest.yaml",
                                                 "**/editor/misspelt_values.yaml"],
    },
    "open": [
        {"path": good_scene, "requests": [{"kind": "hover", "line": hover_line, "character": hover_col + 2},
                                          {"kind": "hover", "line": type_line, "character": type_col + 2}]},
        {"path": good_playtest},
        {"path": bad_scene, "requests": [{"kind": "completion", "line": ring, "character": len("      - Li")}]},
        {"path": bad_playtest},
        {"path": misspelt},
        {"path": house},
        {"path": lamps},
    ],
}
(tmp / "job.json").write_text(json.dumps(job))
run = subprocess.run(["node", str(root / "tests/tools/yaml_lsp_client.js"), server, str(tmp / "job.json")],
                     capture_output=True, text=True, timeout=120)
if run.returncode != 0:
    sys.exit(f"FAIL: the LSP client exits {run.returncode}: {run.stderr[-2000:]}")
docs = {d["path"]: d for d in json.loads(run.stdout)}
problems = []

# Right files: no mark at all.
for path in (good_scene, good_playtest):
    d = docs[path]["diagnostics"]
    if d is None:
        problems.append(f"{path}: the server published no diagnostics")
    elif d:
        problems.append(f"{path}: marked although right: " + "; ".join(f"{x['range']['start']['line'] + 1}: {x['message'][:120]}" for x in d))

# The bad scenes: each planted mistake marked on its line, with a short message,
# and reported by check on the same line.
def marks(path):
    return [(x["range"]["start"]["line"], x["message"]) for x in docs[path]["diagnostics"] or []]
check = (tmp / "check.txt").read_text()
expected = [
    (bad_scene, "Ligth: {intensity", "Property Ligth is not allowed."),
    (bad_scene, "- Lihgt", "not a component type"),
    (bad_scene, "intensty", "Property intensty is not allowed."),
    (bad_scene, "[255, 0, 0, 200]", "Value is above the maximum of 1."),
    (house, "MiddleCentre", "Value is not accepted."),
    (house, "mesh: Cub", "Value is not accepted."),
    (house, "button: Fier", "Value is not accepted."),
    (lamps, "key: Escpae", "not a key name"),
    (house, "PauseMenu:", 'Missing property "LevelSound".'),
    (misspelt, "Andriod", "Value is not accepted."),
    (misspelt, "Escpae", "not a key name"),
    (misspelt, "speed: fast", "Incorrect type."),
    (misspelt, "press: [Use]", "Incorrect type."),
    (misspelt, "investigte", "Value is not accepted."),
]
for path, text, message in expected:
    line, _ = line_of(path, text)
    name = pathlib.Path(path).name
    got = marks(path)
    if not any(l == line and message in m for l, m in got):
        problems.append(f"{name}:{line + 1}: no mark '{message}' (marks: {got})")
    if not re.search(re.escape(name) + f":{line + 1}:\\d+: error", check):
        problems.append(f"dread check reports no error at {name}:{line + 1} ({text}); it says:\n{check}")
for path in (bad_scene, house, lamps, misspelt):
    for l, m in marks(path):
        if len(m) > 400:
            problems.append(f"{pathlib.Path(path).name}:{l + 1}: a mark of {len(m)} characters: {m[:100]}...")

playtest_marks = marks(bad_playtest)
for text, message in (("wlak", "Property wlak is not allowed."), ("scen:", "Property scen is not allowed.")):
    line, _ = line_of(bad_playtest, text)
    if not any(l == line and message in m for l, m in playtest_marks):
        problems.append(f"bad_playtest.yaml:{line + 1}: no mark '{message}' (marks: {playtest_marks})")

# Completion of a component type inserts a correct entry, with the type's description.
items = docs[bad_scene]["answers"][0]["result"]
items = items.get("items", []) if isinstance(items, dict) else (items or [])
light = [i for i in items if i["label"] == "Light"]
if not light:
    problems.append(f"completing '- Li' offers no Light: {[i['label'] for i in items][:20]}")
else:
    inserted = [i.get("textEdit", {}).get("newText", i.get("insertText", i["label"])) for i in light]
    if any("Light: Light" in t or "${1:Light}" in t for t in inserted) or len(light) != 1:
        problems.append(f"completing '- Li' inserts {inserted}")
    doc = light[0].get("documentation", "")
    doc = doc.get("value", "") if isinstance(doc, dict) else doc
    if "light" not in doc.lower() or "default fields" in doc:
        problems.append(f"the Light completion shows {doc!r}, not the type's description")

# Hover on a field shows its help and default; on a type, its description.
def hover_text(result):
    c = (result or {}).get("contents", "")
    return c.get("value", "") if isinstance(c, dict) else str(c)
field_hover, type_hover = (hover_text(a["result"]) for a in docs[good_scene]["answers"])
if "key name" not in field_hover:
    problems.append(f"hover on doorName shows {field_hover!r}")
if "door" not in type_hover.lower():
    problems.append(f"hover on DoorScript shows {type_hover!r}")

if problems:
    print("\n".join(problems))
    print(f"FAIL: {len(problems)} problems with the editor")
    sys.exit(1)
print("editor: marks, completion and hover as expected")
PY
