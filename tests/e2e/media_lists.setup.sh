# Three 1.5 s clips (red, green, blue, each with a tone) for the list, and
# where the work folder is (list items are absolute paths).
set -e
for colour in red green blue; do
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=$colour:s=640x360:r=25:d=1.5" \
        -f lavfi -i "sine=f=1000:r=48000:d=1.5" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
        -c:a aac "$colour.mp4"
done
printf '%s' "$WORK" >work-folder.txt
