#!/bin/bash
# One noisy 2 s 720p clip, copied for the four inputs (they loop: the load
# is their decoding); then the CPU hog of under_load.peers.sh may start (it
# waits for load-start so as not to slow this down).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=red:s=1280x720:r=25:d=2,noise=alls=20:allf=t" \
    -f lavfi -i "sine=f=440:r=48000:d=2" -c:v libx264 -preset ultrafast -g 50 -pix_fmt yuv420p \
    -c:a aac red.mp4
for colour in green blue yellow; do
    cp red.mp4 "$colour.mp4"
done
: >load-start
