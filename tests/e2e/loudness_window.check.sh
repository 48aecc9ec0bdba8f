#!/bin/bash
# Judges loudness_window.js after the run: the INTEGRATED value is drawn in
# the in-target green (#2FC24F): many of its glyph pixels are near it and
# none near the blue or red of other levels (ffmpeg crops the picture to raw
# RGB, python3 counts).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "loudness_window: $*" >&2; failures=$((failures + 1)); }

line=$(grep -a '^\[log\] value-green ' output.txt | head -1)
[ -n "$line" ] || { fail "no value-green line"; exit 1; }
read -r _ _ png at <<<"$line"
IFS=, read -r x y w h <<<"$at"
"$FFMPEG" -nostdin -v error -i "$png" -vf "crop=$w:$h:$x:$y" -f rawvideo -pix_fmt rgb24 - >value.rgb ||
    fail "cannot crop $png"
python3 - value.rgb <<'PY' || fail "the INTEGRATED value is not green"
import sys
data = open(sys.argv[1], "rb").read()
near = lambda p, c: all(abs(a - b) <= 40 for a, b in zip(p, c))
pixels = [data[i:i + 3] for i in range(0, len(data) - 2, 3)]
green = sum(near(p, (0x2F, 0xC2, 0x4F)) for p in pixels)
other = sum(near(p, (0x3F, 0xA9, 0xF5)) or near(p, (0xFF, 0x47, 0x47)) for p in pixels)
print("value pixels: green", green, "blue or red", other)
sys.exit(0 if green >= 50 and other == 0 else 1)
PY
[ "$failures" -eq 0 ]
