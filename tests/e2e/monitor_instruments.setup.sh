# A silent black clip of 120.5 s for the transport rows, and where the work
# folder is (the input's path is absolute).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=160x90:r=10:d=120.5" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p clip.mp4
printf '%s' "$WORK" >work-folder.txt
