# A still for the Image input, and where the work folder is (the script
# names files by absolute path, as an operator's show does).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=#FFFF00:s=320x180 -frames:v 1 yellow.png
printf '%s' "$WORK" >work-folder.txt
