# For meeting_colour.js: one 1280x720 H.264 picture of a known colour (Y
# 100, Cb 150, Cr 80) whose stream says nothing of its colour, two seconds
# of it; and where the work folder is (the inputs' paths are absolute).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "nullsrc=s=1280x720:r=30:d=2,format=yuv420p,geq=lum=100:cb=150:cr=80" \
    -c:v libx264 -pix_fmt yuv420p -g 30 picture.mp4
tags=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=color_space,color_primaries,color_transfer \
    -of csv=p=0 picture.mp4)
case "$tags" in
*bt*|*smpte*) echo "picture.mp4 is tagged: $tags" >&2; exit 1 ;;
esac
printf '%s' "$WORK" >work-folder.txt
