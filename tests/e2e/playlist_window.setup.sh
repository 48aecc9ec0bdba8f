# A 90 s video (tiny and at one frame a second, so it encodes at once) for
# the PlayList window's "Auto 00:01:30", and where the work folder is.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=blue:s=64x36:r=1:d=90" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p ninety.mp4
printf '%s' "$WORK" >work-folder.txt
