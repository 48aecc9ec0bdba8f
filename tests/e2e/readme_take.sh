# Sourced by the README's checks: readme_take prints the length in seconds
# of the take in the folder that take-folder.txt names, or fails (through
# the caller's `fail`) when there is none, when it holds more or less than
# pictures and sound, or when it lasts less than <shortest> or more than
# <longest> seconds.
#   readme_take <shortest> <longest>
readme_take() {
    local folder take streams duration
    folder=$(cat take-folder.txt) || fail "no take folder"
    take=$(find "$folder" -maxdepth 1 -type f -name '*.mp4' | head -n1)
    [ -n "$take" ] || fail "no take in $folder"
    # Beside its pictures and sound a take carries its start timecode (a data track).
    streams=$("$FFPROBE" -v error -show_entries stream=codec_type -of csv=p=0 "$take" | grep -vx data | sort | tr '\n' ' ')
    [ "$streams" = "audio video " ] || fail "$take holds: $streams"
    duration=$("$FFPROBE" -v error -show_entries format=duration -of csv=p=0 "$take")
    awk -v d="$duration" -v a="$1" -v b="$2" 'BEGIN { exit !(d >= a && d <= b) }' || fail "$take lasts $duration s"
    echo "$duration"
}
