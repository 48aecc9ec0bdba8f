#!/bin/bash
# A moving 4 s 1080p clip for one_core.js's four inputs.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=25:d=4" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 25 moving.mp4
