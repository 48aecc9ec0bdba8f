#!/bin/bash
# The takes of record_full_disk.js, cut where their disk was full: ffprobe
# opens each and ffmpeg decodes, without failing, at least the seconds the
# log says the file keeps (less one picture); beside them on the disk lies
# nothing but the filler and the stream that ended there: no second take,
# no still, no empty file.
set -u
cd "${WORK:-.}"
grep -q '"mounted": true' test-peers.json || exit 0
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
files=$(cd disk && ls -A | tr '\n' ' ')
[ "$files" = "filler stream.ts take.mp4 take2.mp4 " ] || { echo "the full disk holds: $files"; exit 1; }
for take in take take2; do
    kept=$(sed -nE "s/^\[log\] kept$([ $take = take2 ] && echo 2) ([0-9.]+)\$/\1/p" output.txt)
    [ -n "$kept" ] || { echo "no kept figure of $take in the log"; exit 1; }
    # An unreadable take is kept beside the run (the disk goes with the peers),
    # with its size and first bytes in the log.
    "$FFPROBE" -v error -show_entries format=format_name -of csv=p=0 "disk/$take.mp4" || {
        cp "disk/$take.mp4" "$take-unreadable.mp4" 2>/dev/null
        echo "ffprobe cannot open disk/$take.mp4 ($(stat -c %s "disk/$take.mp4" 2>/dev/null) bytes; kept as $take-unreadable.mp4):"
        od -A d -t x1 -N 96 "disk/$take.mp4"
        exit 1
    }
    "$FFMPEG" -nostdin -v error -i "disk/$take.mp4" -map 0:v:0 -f framecrc "$take-frames.txt" 2>"$take-decode.txt" ||
        { echo "ffmpeg cannot decode $take.mp4: $(head -c 300 "$take-decode.txt")"; exit 1; }
    frames=$(grep -c '^0,' "$take-frames.txt")
    echo "$take.mp4 keeps $kept s by the log; $frames pictures decode"
    awk -v n="$frames" -v k="$kept" 'BEGIN { exit !(k >= 1.0 && n / 25 >= k - 0.04) }' ||
        { echo "fewer pictures in $take.mp4 than the log says were kept"; exit 1; }
done
