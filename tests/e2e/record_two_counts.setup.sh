#!/bin/bash
# The moving clip of record_two_counts.js: 10 s of 320x180 at 25 fps.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=320x180:r=25:d=10" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 25 moving.mp4
