# After readme_first_show.js: the take of step 5 lies in the folder the
# README names and holds a second or more of picture and sound.
set -u
fail() { echo "readme_first_show.check: $*" >&2; exit 1; }
. "$(dirname "$0")/readme_take.sh"
duration=$(readme_take 1 60) || exit 1
echo "readme_first_show: a take of $duration s in $(cat take-folder.txt)"
