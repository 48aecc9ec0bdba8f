# Pictures, media and a web page for judges.js.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=#FF0000:s=64x48 -frames:v 1 red.png
"$FFMPEG" -nostdin -v error -f lavfi -i testsrc=s=320x240:r=25 -t 1 -c:v libx264 -pix_fmt yuv420p clip.mp4
echo "hello from the peer" >www/hello.txt
