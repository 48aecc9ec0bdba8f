#!/bin/bash
# For clip_loop.js: steps.mp4, 1.6 s at 25 pictures a second in one group of
# 40, picture N flat grey at luma 20 + 20 × (N mod 10), so a decoded frame
# says which of ten it shows; its mark-in at picture 25 is reached only by
# decoding the 25 before it.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=640x360:r=25:d=1.6" \
    -vf "format=yuv420p,geq=lum='20+20*mod(N\,10)':cb=128:cr=128" \
    -c:v libx264 -preset ultrafast -qp 10 -g 40 -bf 0 steps.mp4
