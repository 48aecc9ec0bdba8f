#!/bin/bash
# Judges page_host_restart.js's recording from outside the program: in
# every frame, the places of both pages are green or the square's white
# (never black: no frame without the page's picture).
set -eu
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
file=$(ls rec/*.mp4)
# One 640x360 RGB frame after another; the pixels at (100,300) and (500,40).
"$FFMPEG" -nostdin -v error -i "$file" -f rawvideo -pix_fmt rgb24 - | python3 -c '
import sys
size = 640 * 360 * 3
frames = dark = 0
first = None
while True:
    frame = sys.stdin.buffer.read(size)
    if len(frame) < size:
        break
    for x, y in ((100, 300), (500, 40)):
        r, g, b = frame[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]
        if r + g + b < 120:
            dark += 1
            if first is None:
                first = (frames, x, y, r, g, b)
    frames += 1
print("page_host_restart: %d frames, %d dark places, the first %s" % (frames, dark, first))
sys.exit(1 if dark or frames < 100 else 0)
'
