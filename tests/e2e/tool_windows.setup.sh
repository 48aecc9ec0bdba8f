# The five pictures of media_photos (red, green, blue, yellow, white) with
# the third one made unreadable, and where the work folder is.
set -e
bash "$(dirname "$0")/media_photos.setup.sh"
printf 'not a picture' >photos/p3.png
