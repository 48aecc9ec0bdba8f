#!/bin/bash
# The four-clip show for paced_frames.js: four 2 s clips at 1920x1080 and
# 25 fps, each of another hue, that the script loops.
set -e
for hue in 0 90 180 270; do
    "$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=25:d=2,hue=h=$hue" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 "clip$hue.mp4"
done
