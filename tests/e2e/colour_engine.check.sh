# Judges the Outputs of colour_engine.js from outside: ffmpeg decodes them
# and applies the written cube to cast.png; python3 compares every patch
# centre and takes CIEDE2000 against the chart's published reference.
set -e
for name in cast before after off; do
    "$FFMPEG" -nostdin -v error -y -i "$name.png" -f rawvideo -pix_fmt rgb24 "$name.rgb"
done
"$FFMPEG" -nostdin -v error -y -i cast.png -vf lut3d=match.cube -f rawvideo -pix_fmt rgb24 lut.rgb
python3 - <<'PY'
import math, os, sys

W, H = 640, 360
def load(name):
    data = open(name + ".rgb", "rb").read()
    assert len(data) == W * H * 3, "%s is not %dx%d" % (name, W, H)
    return data
pictures = {n: load(n) for n in ("cast", "before", "after", "off", "lut")}
centres = [tuple(map(int, line.split())) for line in open("centres.txt") if line.strip()]
assert len(centres) == 24

def pixel(p, x, y):
    return pixel_of(pictures[p], W, x, y)
def window(x, y, r=3):
    return square(x, y, r)
def mean_colour(p, x, y):
    return mean_of(pictures[p], W, x, y, 3)

sys.path.insert(0, os.environ["KVN_COLOUR_JUDGE"])
from colour_judge import de2000, mean_of, pixel_of, rec709_to_lab, reference, reference_rgb, square

failures = []
worst_lut = worst_off = 0
for i, (x, y) in enumerate(centres):
    for a, b in window(x, y):
        worst_lut = max(worst_lut, max(abs(p - q) for p, q in zip(pixel("after", a, b), pixel("lut", a, b))))
        worst_off = max(worst_off, max(abs(p - q) for p, q in zip(pixel("off", a, b), pixel("cast", a, b))))
mean = lambda name: sum(de2000(rec709_to_lab(mean_colour(name, x, y)), rec709_to_lab(reference_rgb(reference[i])))
                        for i, (x, y) in enumerate(centres)) / 24
before, after = mean("before"), mean("after")
print("worst difference from ffmpeg lut3d %d/255, after ColourMatchOff %d/255; mean dE2000 %.2f before, %.2f after"
      % (worst_lut, worst_off, before, after))
if worst_lut > 3:
    failures.append("the corrected Output differs from ffmpeg's lut3d by %d/255" % worst_lut)
if worst_off > 2:
    failures.append("with the match off the Output differs from the picture by %d/255" % worst_off)
if not after < 2:
    failures.append("mean dE2000 after the match %.2f, not under 2" % after)
if not before > 10:
    failures.append("mean dE2000 before the match %.2f, not over 10" % before)
if failures:
    sys.exit("\n".join(failures))
PY
