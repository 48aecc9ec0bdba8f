#!/bin/bash
# Judges clip_sound_loop.js: in the recording, from the first loop on (the
# first step back), each frame shows the picture after the one before (24
# is followed by 0); one frame the renderer missed (repeated by the
# recorder, then one passed) is let by. The master's WAV is judged as
# sound_loop.check.sh judges it.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
[ -s loop.mkv ] || { echo "clip_sound_loop: no loop.mkv" >&2; exit 1; }
"$FFMPEG" -nostdin -v error -i loop.mkv -vf "crop=16:16:152:82" -f rawvideo -pix_fmt yuv420p - >centres.yuv
python3 - <<'PY' || exit 1
import sys
data = open("centres.yuv", "rb").read()
size = 16 * 16 * 3 // 2  # one frame's centre: its luma, then the two chroma planes
lumas = [sum(data[i:i + 256]) / 256 for i in range(0, len(data) - size + 1, size)]
pictures = [min(24, max(0, round((v - 16) / 8))) for v in lumas]
first = next((i for i in range(1, len(pictures)) if pictures[i] < pictures[i - 1]), None)
if first is None or len(pictures) - first < 100:
    sys.exit("clip_sound_loop: want four passes after a loop, got frames %s" % pictures)
seen = pictures[first:]
faults = [i for i in range(1, len(seen)) if seen[i] != (seen[i - 1] + 1) % 25]
print("frames", len(pictures), "first loop at", first, "out of order at", faults)
if len(faults) > 2:
    sys.exit("clip_sound_loop: %d frames out of order after the first loop: %s" % (len(faults), seen))
PY
. "$(dirname "$0")/sound_loop.check.sh"
