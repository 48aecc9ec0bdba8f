#!/bin/bash
# The four-clip show for record_under_load.js, each clip 320x180 at 25 fps (a
# quarter of the output, 640x360): for the programme a 30 s clip with a white
# flash and a 1 kHz beep (three frames long) at the start of every second,
# longer than the take so that no loop point (where a clip's clock restarts
# off the frame grid) moves its flashes; for the overlays three moving 4.6 s
# clips, looping between the flashes. Then the hog of
# record_under_load.peers.sh may start.
set -e
size=320x180
"$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=$size:r=25:d=30,drawbox=c=white:t=fill:enable='lt(mod(t,1),0.12)'" \
    -f lavfi -i "aevalsrc=if(lt(mod(t\,1)\,0.12)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=30:c=stereo" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 192k flash_beep.mp4
for hue in 0 120 240; do
    "$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=$size:r=25:d=4.6,hue=h=$hue,eq=brightness=-0.3" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 "overlay$hue.mp4"
done
: >load-start
