#!/bin/bash
# A 6 s 640x360 test pattern with a burnt-in timecode and a 1 kHz tone at
# -12 dBFS peak (its level is what master.pcm must show).
set -e
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
"$FFMPEG" -nostdin -v error \
    -f lavfi -i "testsrc2=s=640x360:r=25:d=6,drawtext=fontfile=$font:timecode='00\:00\:00\:00':rate=25:fontsize=40:fontcolor=white:box=1:boxcolor=black:x=20:y=20" \
    -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=6,volume=2,aformat=channel_layouts=stereo" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a pcm_s16le timecode.mkv
