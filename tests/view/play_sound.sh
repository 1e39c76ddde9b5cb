#!/usr/bin/env bash
# dread play is heard: OpenAL Soft's wave-file backend stands in for a sound
# card, and a second of level 1 in a virtual display must leave its music in the
# file. Without any device, play says so in one line and goes on.
# Skipped (77) where there is no Xvfb.
set -euo pipefail
bin="$1"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$tmp/live.wav" > "$tmp/alsoft.conf"
ALSOFT_CONF="$tmp/alsoft.conf" xvfb-run -a -s "-screen 0 1024x768x24" "$bin/dread" play level1 --prefs "$tmp/prefs.db" \
  --until 1 --size 320x240 > "$tmp/play.log" 2> "$tmp/err.log"
test -s "$tmp/live.wav" || { echo "FAIL: no sound written"; cat "$tmp/err.log"; exit 1; }
# Some of the samples the wave backend wrote are far from silence (16-bit or float, plain or extensible).
python3 - "$tmp/live.wav" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at, fmt, bits, samples = 12, 1, 16, []
while at + 8 <= len(data):
    kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    body = data[at + 8:at + 8 + size]
    if kind == b"fmt ":
        fmt, bits = struct.unpack("<H", body[0:2])[0], struct.unpack("<H", body[14:16])[0]
        if fmt == 0xFFFE: fmt = struct.unpack("<H", body[24:26])[0]
    if kind == b"data":
        body = data[at + 8:]
        if fmt == 3: samples = [abs(v) for v in struct.unpack("<%df" % (len(body) // 4), body[: len(body) // 4 * 4])]
        else: samples = [abs(v) / 32768 for v in struct.unpack("<%dh" % (len(body) // 2), body[: len(body) // 2 * 2])]
        break
    at += 8 + size + (size & 1)
peak = max(samples) if samples else 0
print("peak", round(peak, 3), "of", len(samples), "samples")
sys.exit(0 if len(samples) > 20000 and 0.02 < peak <= 1.0 else 1)
PY
# No device at all: one line, and the session goes on to its end.
printf '[general]\ndrivers=null-none\n' > "$tmp/none.conf"
ALSOFT_CONF="$tmp/none.conf" xvfb-run -a -s "-screen 0 1024x768x24" "$bin/dread" play level1 --prefs "$tmp/prefs.db" \
  --until 0.5 --size 320x240 > "$tmp/play2.log" 2> "$tmp/err2.log"
grep -q "^sound: no sound device" "$tmp/err2.log" || { echo "FAIL: no line about the missing device"; cat "$tmp/err2.log"; exit 1; }
test "$(wc -l < "$tmp/err2.log")" -eq 1 || { echo "FAIL: more than one line"; cat "$tmp/err2.log"; exit 1; }
echo ok
