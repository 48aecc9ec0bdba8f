# A green picture for Replace Source, and where the work folder is.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#00C000:s=320x180" -frames:v 1 guest.png
printf '%s' "$WORK" >work-folder.txt
