# After readme_first_show.js: the take of step 5 lies in the folder the
# README names and holds a second or more of picture and sound.
set -u
fail() { echo "readme_first_show.check: $*" >&2; exit 1; }
folder=$(cat take-folder.txt) || fail "no take folder"
take=$(find "$folder" -maxdepth 1 -type f -name '*.mp4' | head -n1)
[ -n "$take" ] || fail "no take in $folder"
streams=$("$FFPROBE" -v error -show_entries stream=codec_type -of csv=p=0 "$take" | grep -vx data | sort | tr '\n' ' ')
[ "$streams" = "audio video " ] || fail "$take holds: $streams"
duration=$("$FFPROBE" -v error -show_entries format=duration -of csv=p=0 "$take")
awk -v d="$duration" 'BEGIN { exit !(d >= 1) }' || fail "$take lasts $duration s"
echo "readme_first_show: a take of $duration s in $folder"
