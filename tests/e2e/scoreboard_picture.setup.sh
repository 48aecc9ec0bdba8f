# Logos for scoreboard_picture.js: a picture, a text file named .png, and
# where the work folder is (logos are named by absolute path).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=#2060C0:s=200x200 -frames:v 1 logo.png
printf 'not a picture' >text.png
printf '%s' "$WORK" >work-folder.txt
