#!/bin/bash
# A 1920x1080 show picture: blue with a green band 800 pixels wide in the middle.
"$FFMPEG" -nostdin -v error -y -f lavfi -i "color=0x0000FF:s=1920x1080,drawbox=x=560:y=0:w=800:h=1080:color=0x00FF00:t=fill" \
    -frames:v 1 show.png
printf "%s" "$PWD" >work-folder.txt
