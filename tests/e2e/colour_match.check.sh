# Judges colour_match.js from outside: ffmpeg decodes the saved Outputs and
# the window grab and applies the LUT file the program wrote to cast.png
# (trilinear, as the compositor samples its tables);
# python3 takes CIEDE2000 of the corrected patch centres against the chart's
# published reference and looks for the handles, outlines and grid.
set -e
lut=$(sed -n 's/^\[log\] lut-file //p' output.txt | head -n 1)
[ -f "$lut" ] || { echo "no LUT file in the log ($lut)"; exit 1; }
# One ffmpeg for all of them: its start-up cost more than the decoding.
names="cast before after off on lut window"
inputs=() outputs=() n=0
for name in $names; do
    inputs+=(-i "$name.png")
    outputs+=(-map "$n:v" -f rawvideo -pix_fmt rgb24 "$name.rgb")
    n=$((n + 1))
done
"$FFMPEG" -nostdin -v error -y "${inputs[@]}" -filter_complex "[0:v]lut3d=file='$lut':interp=trilinear[lut]" \
    "${outputs[@]}" -map "[lut]" -f rawvideo -pix_fmt rgb24 ffmpeg-lut.rgb
size=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 window.png)
KVN_WINDOW_SIZE=$size python3 - <<'PY'
import json, os, re, sys
sys.path.insert(0, os.environ["KVN_COLOUR_JUDGE"])
from colour_judge import de2000, mean_of, pixel_of, rec709_to_lab, reference, reference_rgb, square

W, H = 640, 360
def load(name, w=W, h=H):
    data = open(name + ".rgb", "rb").read()
    assert len(data) == w * h * 3, "%s is not %dx%d" % (name, w, h)
    return data
pictures = {n: load(n) for n in ("cast", "before", "after", "off", "on", "lut", "ffmpeg-lut")}
centres = [tuple(map(int, line.split())) for line in open("skewed-centres.txt") if line.strip()]
assert len(centres) == 24

def pixel(p, x, y):
    return pixel_of(pictures[p], W, x, y)
def window(x, y, r=2):
    return square(x, y, r)
def mean_colour(p, x, y):
    return mean_of(pictures[p], W, x, y, 2)
def worst(p, q):
    return max(max(abs(a - b) for a, b in zip(pixel(p, x, y), pixel(q, x, y)))
               for cx, cy in centres for x, y in window(cx, cy))
def mean_de(name):
    return sum(de2000(rec709_to_lab(mean_colour(name, x, y)), rec709_to_lab(reference_rgb(reference[i])))
               for i, (x, y) in enumerate(centres)) / 24

failures = []
before, after, on = mean_de("before"), mean_de("after"), mean_de("on")
lut, off = worst("lut", "ffmpeg-lut"), worst("off", "cast")
print("mean dE2000 %.2f before, %.2f after, %.2f on again; LUT Output from ffmpeg lut3d %d/255; off from the picture %d/255"
      % (before, after, on, lut, off))
if not before > 10:
    failures.append("mean dE2000 before %.2f, not over 10" % before)
if not after < 2:
    failures.append("mean dE2000 after Apply %.2f, not under 2" % after)
if abs(on - after) > 0.2:
    failures.append("ColourMatchOn does not restore the corrected picture (%.2f, was %.2f)" % (on, after))
if off > 2:
    failures.append("with the match off the Output differs from the picture by %d/255" % off)
if lut > 3:
    failures.append("the LUT effect's Output differs from ffmpeg lut3d by %d/255" % lut)

# The window grab.
ww, wh = map(int, os.environ["KVN_WINDOW_SIZE"].split(","))
grab = load("window", ww, wh)
def gpx(x, y):
    i = (int(y) * ww + int(x)) * 3
    return grab[i:i + 3]
logged = {}
for line in open("output.txt"):
    m = re.match(r"\[log\] window-(\w+) (.*)", line.strip())
    if m:
        logged[m.group(1)] = json.loads(m.group(2))
# Each handle: a bright ring of radius 9 around a dark-bordered cross.
for k, (hx, hy) in enumerate(logged["handles"]):
    ring = max(min(gpx(hx + dx, hy + dy)) for dx in (8, 9, 10) for dy in (-1, 0, 1))
    if ring < 180:
        failures.append("no handle ring at handle %d (%.0f, %.0f): brightest %d" % (k + 1, hx, hy, ring))
view = logged["view"]
green = sum(1 for y in range(view["y"], view["y"] + view["h"]) for x in range(view["x"], view["x"] + view["w"])
            if abs(gpx(x, y)[0] - 0x40) < 40 and gpx(x, y)[1] > 0xB0 and abs(gpx(x, y)[2] - 0x70) < 50)
print("%d green outline pixels in the chart view" % green)
if green < 300:
    failures.append("only %d green outline pixels: no patch outlines of a close match" % green)
# Grid cell 0: the target swatch (the reference dark skin) over before and after.
grid = logged["grid"]
target = [round(c * 255) for c in reference_rgb(reference[0])]
got = gpx(grid["x"] + 3 + 30, grid["y"] + 3 + 11)
if max(abs(a - b) for a, b in zip(got, target)) > 12:
    failures.append("grid cell 1's target swatch is %s, not %s" % (list(got), target))
background = gpx(grid["x"] + 1, grid["y"] + 1)
if max(abs(a - b) for a, b in zip(background, (0x1B, 0x1E, 0x22))) > 6:
    failures.append("the grid's background is %s" % list(background))
if failures:
    sys.exit("\n".join(failures))
PY
