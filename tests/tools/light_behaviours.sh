#!/usr/bin/env bash
# No translation unit of the game's folders reads nlohmann-json, yaml-cpp or the
# codec header, directly or through any header: behaviour files register fields
# through host/core/registry.hpp alone, and the codecs are compiled in host/.
# Reads the build's compile_commands.json and asks the compiler for each unit's
# headers (without the precompiled header, which would list them all).
set -uo pipefail
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
python3 - "$build/compile_commands.json" "$root" <<'PY'
import concurrent.futures, json, os, shlex, subprocess, sys

commands, root = sys.argv[1], sys.argv[2]
game = tuple(os.path.join(root, d) + "/" for d in ("flow", "missions", "story", "map", "enemies", "motion"))
forbidden = ("/nlohmann/", "/yaml-cpp/", os.path.join(root, "host/core/codec.hpp"))


def unit_args(entry):
    args = shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-include", "-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD", "-Winvalid-pch") or a == entry["file"]:
            continue
        out.append(a)
    return out


def headers(entry):
    run = subprocess.run(unit_args(entry) + ["-M", entry["file"]], cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode != 0:
        return entry["file"], None, run.stderr
    deps = run.stdout.replace("\\\n", " ").split()[1:]
    return entry["file"], [os.path.normpath(d) for d in deps], ""


def chain(entry, bad):
    """The include path from the unit down to the forbidden header, from -H."""
    run = subprocess.run(unit_args(entry) + ["-H", "-fsyntax-only", entry["file"]], cwd=entry["directory"],
                         capture_output=True, text=True)
    stack = []
    for line in run.stderr.splitlines():
        dots = len(line) - len(line.lstrip("."))
        if dots == 0 or not line[dots:].startswith(" "):
            continue
        path = os.path.normpath(line[dots + 1:])
        del stack[dots - 1:]
        stack.append(path)
        if path == bad:
            return " -> ".join(os.path.relpath(p, root) if p.startswith(root) else p for p in [entry["file"]] + stack)
    return bad


entries = [e for e in json.load(open(commands)) if e["file"].startswith(game) and e["file"].endswith(".cpp")]
if not entries:
    print(f"no unit of the game's folders in {commands}")
    sys.exit(1)
faults = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    for (file, deps, err), entry in zip(pool.map(headers, entries), entries):
        rel = os.path.relpath(file, root)
        if deps is None:
            print(f"{rel}: error: the compiler could not list its headers:\n{err}")
            faults += 1
            continue
        for d in deps:
            if any(f in d for f in forbidden):
                print(f"{rel}: error: reads {d} ({chain(entry, d)}); behaviour files include host/core/registry.hpp, "
                      "and codecs are defined in host/")
                faults += 1
                break
if faults:
    sys.exit(1)
print(f"{len(entries)} units of the game's folders read no JSON, YAML or codec header")
PY
