# Five pictures of known colours in photos/, and where the work folder is.
set -e
mkdir -p photos
i=0
for colour in FF0000 00FF00 0000FF FFFF00 FFFFFF; do
    i=$((i + 1))
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#$colour:s=320x180" -frames:v 1 "photos/p$i.png"
done
printf '%s' "$WORK" >work-folder.txt
