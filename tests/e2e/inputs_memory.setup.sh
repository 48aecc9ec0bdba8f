#!/bin/bash
# A 2 s 1080p25 clip with sound for inputs_memory.js, which plays it in eight inputs.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=25:d=2" -f lavfi -i "sine=f=440:r=48000:d=2" \
    -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac clip.mp4
