# For readme_first_show.js: a clip with sound to add, and where the work
# folder, the home folder and the README are.
set -e
"$FFMPEG" -nostdin -v error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=4" -f lavfi -i "sine=f=1000:d=4" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest clip.mp4
printf '%s' "$WORK" >work-folder.txt
printf '%s' "$HOME" >home-path.txt
printf '%s' "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/README.md" >readme-path.txt
