# A 60 s clip of four 15 s quarters (red, green, blue, white) and three short
# clips for a list in the home folder, where the file dialog starts.
set -e
"$FFMPEG" -nostdin -v error \
    -f lavfi -i "color=red:s=320x180:r=25:d=15" -f lavfi -i "color=green:s=320x180:r=25:d=15" \
    -f lavfi -i "color=blue:s=320x180:r=25:d=15" -f lavfi -i "color=white:s=320x180:r=25:d=15" \
    -filter_complex "[0:v][1:v][2:v][3:v]concat=n=4:v=1:a=0" \
    -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p Clip.mp4
for colour in yellow cyan magenta; do
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=$colour:s=320x180:r=25:d=2" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p "home/$colour.mp4"
done
printf '%s' "$WORK" >work-folder.txt
