#!/bin/bash
# Judges virtual_camera_reader.js's pictures with ffmpeg: the five raw
# pictures decode as 1280x720 red, and so does the PNG (ffprobe); the
# reader that stayed gave red while the camera was fed, the last picture
# at a quarter ((63, 0, 0)) right after StopVirtualCamera (the first dim
# picture within 0.1 s of the last live one) every 0.1 s, and red again
# once a new sender fed the camera.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "virtual_camera_reader: $*" >&2; failures=$((failures + 1)); }

centres=$("$FFMPEG" -nostdin -v error -f rawvideo -pix_fmt bgr24 -s 1280x720 -i five.bgr -vf "crop=2:2:640:360" \
    -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w12 | awk '{ print $1, $2, $3 }')
[ "$(wc -l <<<"$centres")" = 5 ] || fail "five.bgr holds $(wc -l <<<"$centres") pictures, not 5"
awk '{ if ($1 < 243 || $2 > 12 || $3 > 12) bad = 1 } END { exit bad }' <<<"$centres" ||
    fail "five.bgr is not red: $(tr '\n' ',' <<<"$centres")"

# The PNG as another program decodes it: 1280x720, red at the centre.
size=$("${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 one.png)
[ "$size" = "png,1280,720" ] || fail "one.png is \"$size\", not a 1280x720 PNG"
centre=$("$FFMPEG" -nostdin -v error -i one.png -vf "crop=2:2:640:360" -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w12 |
    awk '{ print $1, $2, $3 }')
awk '{ if ($1 < 243 || $2 > 12 || $3 > 12) bad = 1 } END { exit bad }' <<<"${centre:-0 0 0}" ||
    fail "one.png is not red at its centre: $centre"

python3 - <<'PY' || fail "the reader's pictures (above)"
import json, sys
lines = [json.loads(l) for l in open("follow.json") if l.strip()]
data = open("follow.rgb", "rb").read()
centres = [tuple(data[12 * i:12 * i + 3]) for i in range(len(data) // 12)]
if len(centres) < len(lines) - 1:
    sys.exit("ffmpeg decoded %d pictures of %d" % (len(centres), len(lines)))
kinds = [l["kind"] for l in lines]
first_dim = kinds.index("dim")
relive = next(i for i in range(first_dim, len(kinds)) if kinds[i] == "live")
def near(got, want, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(got, want))
faults = []
for i in range(first_dim):
    if not near(centres[i], (255, 0, 0)):
        faults.append("picture %d (%s) is %s, not red" % (i, kinds[i], centres[i]))
gap = lines[first_dim]["t"] - lines[first_dim - 1]["t"]
if gap > 0.1:
    faults.append("the first dim picture came %.3f s after the last live one" % gap)
for i in range(first_dim, relive):
    if kinds[i] != "dim" or not near(centres[i], (63, 0, 0), 3):
        faults.append("picture %d (%s) is %s, not the dim last picture" % (i, kinds[i], centres[i]))
    if i > first_dim and not 0.07 <= lines[i]["t"] - lines[i - 1]["t"] <= 0.2:
        faults.append("dim picture %d came %.3f s after the one before" % (i, lines[i]["t"] - lines[i - 1]["t"]))
for i in range(relive, len(centres)):
    if kinds[i] != "live":
        break
    if not near(centres[i], (255, 0, 0)):
        faults.append("picture %d after the new sender is %s, not red" % (i, centres[i]))
print("%d pictures: %d live, then %d dim, then live again; first dim %.3f s after the last live" %
      (len(lines), first_dim, relive - first_dim, gap))
if faults:
    sys.exit("\n".join(faults[:10]))
PY
[ "$failures" = 0 ]
