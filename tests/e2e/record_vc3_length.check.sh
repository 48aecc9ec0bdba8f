#!/bin/bash
# Judges record_vc3_length.js's MXF from outside: ffprobe's video duration
# within 0.1 s of the take (between the start's answer and the stop's
# call, and the start's call and the stop's answer), and every frame a
# packet of its own.
set -eu
cd "${WORK:-.}"
file=rec/vc3.mxf
[ -f "$file" ] || { echo "record_vc3_length: no $file: $(ls rec)" >&2; exit 1; }
take=$(grep -o 'take-ms [0-9]*.* within-ms [0-9]*' output.txt | tail -1)
outer=$(echo "$take" | awk '{ print $2 / 1000 }')
inner=$(echo "$take" | awk '{ print $NF / 1000 }')
video=$("${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=duration -of default=nw=1:nk=1 "$file")
packets=$("${FFPROBE:-ffprobe}" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of default=nw=1:nk=1 "$file")
echo "record_vc3_length: $file: video $video s ($packets packets) for a take of $inner-$outer s"
grep -o 'Recording finished: .*' output.txt | tail -1
awk -v d="$video" -v lo="$inner" -v hi="$outer" 'BEGIN { exit !(d >= lo - 0.1 && d <= hi + 0.1) }' ||
    { echo "record_vc3_length: video $video s for a take of $inner-$outer s" >&2; exit 1; }
awk -v d="$video" -v n="$packets" 'BEGIN { exit !(n == int(d * 25 + 0.5)) }' ||
    { echo "record_vc3_length: $packets packets for $video s at 25 fps" >&2; exit 1; }
