# Pages for the web page input (served by the http peer), three colour
# stills for a Photos input, and a picture whose top half is red and bottom
# half blue for the digital PTZ.
set -eu
mkdir -p www photos
for page in green:00FF00 blue:0000FF; do
    echo "<!doctype html><html><body style=\"margin:0;background:#${page#*:}\"></body></html>" >"www/${page%%:*}.html"
done
i=0
for colour in FF0000 00FF00 0000FF; do
    i=$((i + 1))
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#$colour:s=320x180" -frames:v 1 "photos/p$i.png"
done
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#FF0000:s=1920x540" -f lavfi -i "color=c=#0000FF:s=1920x540" \
    -filter_complex "[0:v][1:v]vstack" -frames:v 1 halves.png
printf '%s' "$WORK" >work-folder.txt
