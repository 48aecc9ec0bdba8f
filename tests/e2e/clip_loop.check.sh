#!/bin/bash
# Judges clip_loop.js's recording: the centre luma of each frame names the
# clip's picture N mod 10; a pass starts where the mark-in's 5 follows
# another. The median pass must be 20 frames (10 pictures at 25 a second in
# 50p) and the last picture before the loop point (4) must stand two frames
# in most passes. A frame the renderer missed (repeated by the recorder)
# moves one pass, not the median.
set -eu
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
[ -s loop.mkv ] || { echo "clip_loop: no loop.mkv" >&2; exit 1; }
"$FFMPEG" -nostdin -v error -i loop.mkv -vf "crop=16:16:152:82" -f rawvideo -pix_fmt yuv420p - >centres.yuv
python3 - <<'PY'
import sys
data = open("centres.yuv", "rb").read()
size = 16 * 16 * 3 // 2  # one frame's centre: its luma, then the two chroma planes
lumas = [sum(data[i:i + 256]) / 256 for i in range(0, len(data) - size + 1, size)]
# The clip's luma levels 20 + 20 n, as recorded.
pictures = [min(9, max(0, round((v - 20) / 20))) for v in lumas]
starts = [i for i in range(1, len(pictures)) if pictures[i] == 5 and pictures[i - 1] != 5]
passes = [b - a for a, b in zip(starts, starts[1:])]
lasts = []
for a, b in zip(starts, starts[1:]):
    lasts.append(sum(1 for p in pictures[a:b] if p == 4))
print("frames", len(pictures), "passes", passes, "last picture stood", lasts)
if len(passes) < 5:
    sys.exit("clip_loop: only %d whole passes" % len(passes))
median = sorted(passes)[len(passes) // 2]
if median != 20:
    sys.exit("clip_loop: a pass lasts %d frames, not 20" % median)
if sum(1 for n in lasts if n == 2) * 2 <= len(lasts):
    sys.exit("clip_loop: the last picture stood %s frames" % lasts)
PY
