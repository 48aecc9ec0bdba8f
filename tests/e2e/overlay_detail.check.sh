#!/bin/bash
# Judges overlay_detail.js's saved outputs by their decoded pixels: at a
# fifth, the overlay's pixels against the pattern's pixels they fall on
# (within 3 codes) and black around it; filling the output and on air,
# every pixel against the pattern's own (within 2).
set -eu
cd "${WORK:-.}"
for name in fifth filled onair; do
    "$FFMPEG" -nostdin -v error -y -i "$name.png" -f rawvideo -pix_fmt rgb24 "$name.rgb"
done
python3 - <<'PY'
import sys

W, H = 640, 360
def grey(x, y):
    return round((97 * x + 53 * y + 7 * x * y) % 220 * 255 / 219)

def load(name):
    data = open(name + ".rgb", "rb").read()
    assert len(data) == W * H * 3, "%s is not %dx%d" % (name, W, H)
    return data

# The overlay at a fifth covers 256..383 x 144..215; its pixel (k, l) falls
# on the pattern's pixel (5k + 2, 5l + 2).
def at_a_fifth(x, y):
    inside = 256 <= x < 384 and 144 <= y < 216
    return grey(5 * (x - 256) + 2, 5 * (y - 144) + 2) if inside else 0

failures = []
def judge(name, want, tolerance):
    data = load(name)
    worst = total = 0
    for y in range(H):
        row = y * W * 3
        for x in range(W):
            w = want(x, y)
            for v in data[row + x * 3:row + x * 3 + 3]:
                d = abs(v - w)
                total += d
                worst = max(worst, d)
    print("%s: worst difference %d, mean %.3f (tolerance %d)" % (name, worst, total / (W * H * 3), tolerance))
    if worst > tolerance:
        failures.append(name)

judge("fifth", at_a_fifth, 3)
judge("filled", grey, 2)
judge("onair", grey, 2)
sys.exit(1 if failures else 0)
PY
