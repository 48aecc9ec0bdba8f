#!/bin/bash
# For preset_page_fields.js, in WORK: its folder's name, the http peer's
# folder and a clip in a hidden folder of the home.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p www page home/.hidden
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFF00FF:s=640x360:r=25 -t 1 -c:v libx264 -pix_fmt yuv420p \
    home/.hidden/clip.mp4
