#!/bin/bash
# A moving 4 s clip for hevc_cpu_set.js, at the output's size.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=1280x720:r=25:d=4" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 25 moving.mp4
