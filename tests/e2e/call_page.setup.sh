#!/bin/bash
# For call_page.js: Chromium's fake camera and microphone files, a second
# of four colour bars (#FF0000, #00FF00, #0000FF, #FFFFFF) at 640x360 and
# two seconds of a 1 kHz tone.
set -eu
"$FFMPEG" -nostdin -v error -y -f lavfi -i "color=c=#FF0000:s=160x360:r=30,format=yuv420p[a];color=c=#00FF00:s=160x360:r=30[b];color=c=#0000FF:s=160x360:r=30[c];color=c=#FFFFFF:s=160x360:r=30[d];[a][b][c][d]hstack=4" \
    -t 1 -pix_fmt yuv420p bars.y4m
"$FFMPEG" -nostdin -v error -y -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=2" -ac 1 tone.wav
