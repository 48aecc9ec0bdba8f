#!/bin/bash
# Both MP4s of the event (their names have blanks, which the judge lines
# cannot carry) are H.264 without B-frames at the recorded size, as long as
# the event within a frame (40 ms at 25 fps, and the last frame's own
# length). The
# copy export holds the recorded Motion JPEG packets unchanged: its video
# packets (ffmpeg -c copy) are byte for byte the recording's slice from the
# first exported record to the end of the last, one per record.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
failures=0
files=0
while read -r _ span file; do
    files=$((files + 1))
    if [ ! -f "$file" ]; then
        echo "replay_export: no event file \"$file\"" >&2
        failures=1
        continue
    fi
    facts=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name,has_b_frames,width,height \
        -show_entries format=duration -of default=nw=1 "$file" | tr '\n' ' ')
    echo "$file: $facts (the event lasts $span ms)"
    for want in codec_name=h264 has_b_frames=0 width=640 height=360; do
        [[ " $facts" == *" $want "* ]] || { echo "replay_export: $file has no $want" >&2; failures=1; }
    done
    duration=$(sed -n 's/.*duration=\([0-9.]*\).*/\1/p' <<<"$facts")
    awk -v d="$duration" -v s="$span" 'BEGIN { e = d * 1000 - s; if (e < 0) e = -e; exit !(d != "" && e <= 80) }' ||
        { echo "replay_export: $file lasts $duration s for an event of $span ms" >&2; failures=1; }
done < <(grep -o 'replay-event-file [0-9]* .*' output.txt)
[ "$files" = 2 ] || { echo "replay_export: $files event files logged, not 2" >&2; failures=1; }

read -r _ from to count < <(grep -o 'replay-slice [0-9]* [0-9]* [0-9]*' output.txt | tail -n 1)
[ -n "${count:-}" ] || { echo "replay_export: no replay-slice line" >&2; exit 1; }
"$FFMPEG" -nostdin -v error -y -i copy.mov -c copy -f mjpeg copied.mjpg
dd if=session/cam1.mjpg of=recorded.mjpg bs=1M iflag=skip_bytes,count_bytes skip="$from" count=$((to - from)) \
    status=none
copied=$(md5sum <copied.mjpg | cut -d' ' -f1) recorded=$(md5sum <recorded.mjpg | cut -d' ' -f1)
packets=$("$FFPROBE" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 copy.mov)
echo "copy.mov: $packets packets, md5 $copied; the recording's slice of $count records: md5 $recorded"
[ "$copied" = "$recorded" ] || { echo "replay_export: the copied packets differ from the recording" >&2; failures=1; }
[ "$packets" = "$count" ] || { echo "replay_export: $packets packets for $count records" >&2; failures=1; }
[ "$failures" = 0 ] && echo "replay export ok"
exit $failures
