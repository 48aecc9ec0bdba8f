# A red picture to open as an input, and a file of a kind the program does not take.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#FF0000:s=320x180" -frames:v 1 red.png
printf 'not a show\n' >notes.xyz
