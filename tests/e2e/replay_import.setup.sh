#!/bin/bash
# Clips to import: 4 s of a flat blue 640x480 (4:3) with a tone, 4 s of a
# flat orange 1280x720, a text file named like a clip, and a long clip the
# program is still importing when it quits.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=0x2060C0:s=640x480:r=25:d=4" \
    -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=4" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac four-three.mp4
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=0xC06020:s=1280x720:r=25:d=4" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p wide.mov
echo "this is a text file, not a clip" >clip.mp4
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=640x480:r=25:d=60" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p long.mp4
