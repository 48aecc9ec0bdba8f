#!/bin/bash
# A 4 s clip with a white flash and a 1 kHz beep (three frames long) at the
# start of every second.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=320x180:r=25:d=4,drawbox=c=white:t=fill:enable='lt(mod(t,1),0.12)'" \
    -f lavfi -i "aevalsrc=if(lt(mod(t\,1)\,0.12)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=4:c=stereo" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 192k flash_beep.mp4
