#!/bin/bash
# The solved court over the picture: at every sample of the true court lines
# the window's picture shows the yellow overlay within 2 px (the white lines
# of the picture have blue in them, the overlay has none).
set -u
cd "${WORK:-.}"
[ -f skip.txt ] && { echo "skipped: $(cat skip.txt)"; exit 0; }
read -r _ x0 y0 scale < <(grep -o 'calibration-view [0-9.]* [0-9.]* [0-9.]*' output.txt | tail -n 1)
[ -n "${scale:-}" ] || { echo "replay_calibration: no calibration-view line" >&2; exit 1; }
/usr/bin/python3 - "$x0" "$y0" "$scale" <<'PY'
import json, sys
import cv2
x0, y0, scale = (float(v) for v in sys.argv[1:4])
truth = json.load(open("truth.json"))
picture = cv2.imread("solved.png")  # BGR
height, width = picture.shape[:2]
missed = []
for u, v in truth["samples"]:
    x, y = x0 + u * scale, y0 + v * scale
    found = False
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            px, py = int(round(x)) + dx, int(round(y)) + dy
            if 0 <= px < width and 0 <= py < height:
                b, g, r = (int(c) for c in picture[py, px])
                found = found or (r > 170 and g > 130 and b < 110)
    if not found:
        missed.append((round(x), round(y)))
print("%d of %d samples on the yellow court" % (len(truth["samples"]) - len(missed), len(truth["samples"])))
if missed:
    print("replay_calibration: no yellow court near %s" % missed[:8], file=sys.stderr)
    sys.exit(1)
PY
