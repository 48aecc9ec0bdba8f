set -e
"$FFMPEG" -nostdin -v error -f lavfi -i testsrc=s=320x240:r=25 -t 1 -c:v libx264 -pix_fmt yuv420p clip.mp4
