#!/bin/bash
# The exported files (their names have blanks, which the judge lines cannot
# carry): four separate H.264 files named "replay - <id> - <label> -
# [HH-mm-ss][HH-mm-ss].mp4", the colour's "Cam: Left" as "Cam- Left", each
# as long as its event and its last frame's own length, holding the frames
# one of the cameras recorded of it (the script's "replay-recorded" lines;
# a loaded machine records fewer), and the joined "replay.mp4" as long as
# all four. The frames keep their recorded times, so the rate is judged on
# average (never above the 29.97 recorded), not by ffprobe's guess.
set -u
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
folder=session/Export
failures=0
facts() { "$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name,avg_frame_rate \
    -show_entries format=duration -of default=nw=1 "$1" | tr '\n' ' '; }
total=0
check() {  # file, shortest and longest duration in s
    local got
    got=$(facts "$1")
    echo "$1: $got"
    [[ " $got" == *" codec_name=h264 "* ]] || { echo "replay_dialogs: $1 is not H.264" >&2; failures=1; }
    local rate
    rate=$(sed -n 's/.*avg_frame_rate=\([0-9/]*\).*/\1/p' <<<"$got")
    awk -v r="$rate" 'BEGIN { split(r, p, "/"); f = p[2] ? p[1] / p[2] : 0; exit !(f > 0 && f <= 30.5) }' ||
        { echo "replay_dialogs: $1 plays at $rate fps, not up to 29.97" >&2; failures=1; }
    local duration
    duration=$(sed -n 's/.*duration=\([0-9.]*\).*/\1/p' <<<"$got")
    awk -v d="$duration" -v a="$2" -v b="$3" 'BEGIN { exit !(d != "" && d >= a && d <= b) }' ||
        { echo "replay_dialogs: $1 lasts $duration s, not $2 to $3 s" >&2; failures=1; }
    total=$(awk -v t="$total" -v d="${duration:-0}" 'BEGIN { print t + d }')
}
pattern='^replay - [12] - (pattern\.mkv|Cam- Left) - \[[0-9]{2}-[0-9]{2}-[0-9]{2}\]\[[0-9]{2}-[0-9]{2}-[0-9]{2}\]\.mp4$'
count=0
while IFS= read -r -d '' file; do
    name=$(basename "$file")
    [ "$name" = replay.mp4 ] && continue
    count=$((count + 1))
    [[ "$name" =~ $pattern ]] || { echo "replay_dialogs: unexpected file name \"$name\"" >&2; failures=1; }
    check "$file" 1.45 1.7
    event=${name#replay - }
    event=${event%% *}
    frames=$("$FFPROBE" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of csv=p=0 "$file")
    recorded=$(grep -o "replay-recorded $event [01] [0-9]*" output.txt | awk '{ print $4 }' | tr '\n' ' ')
    [[ " $recorded" == *" $frames "* ]] ||
        { echo "replay_dialogs: $name holds $frames frames, the cameras recorded ${recorded:-nothing}" >&2; failures=1; }
done < <(find "$folder" -name '*.mp4' -print0)
[ "$count" = 4 ] || { echo "replay_dialogs: $count separate files, not 4" >&2; failures=1; }
ls "$folder" | grep -q '^replay - 1 - Cam- Left - ' ||
    { echo "replay_dialogs: no file of event 1 for the colour camera" >&2; failures=1; }
separate=$total
if [ -f "$folder/replay.mp4" ]; then
    check "$folder/replay.mp4" "$(awk -v t="$separate" 'BEGIN { print t - 0.1 }')" \
        "$(awk -v t="$separate" 'BEGIN { print t + 0.1 }')"
else
    echo "replay_dialogs: no joined replay.mp4" >&2; failures=1; fi
[ "$failures" = 0 ] && echo "replay dialogs files ok"
exit $failures
