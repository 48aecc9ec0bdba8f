set -e
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=#FF0000:s=64x48 -frames:v 1 red.png
