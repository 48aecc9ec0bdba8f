#!/bin/bash
# Four 6 s 720p clips for the inputs; then the CPU hog of under_load.peers.sh
# may start (it waits for load-start so as not to slow these down).
set -e
for colour in red green blue yellow; do
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=$colour:s=1280x720:r=25:d=6,noise=alls=20:allf=t" \
        -f lavfi -i "sine=f=440:r=48000:d=6" -c:v libx264 -preset ultrafast -g 50 -pix_fmt yuv420p \
        -c:a aac "$colour.mp4"
done
: >load-start
