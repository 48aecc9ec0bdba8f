#!/bin/bash
# What the SRT receivers got is MPEG-TS with H.264 and AAC: the listener
# (one file for the program's three calls: FFmpeg, after the latency change,
# libsrt) and the caller of the program's listener.
set -u
. "$(dirname "$0")/stream_checks.sh"
status=0
count=0
for file in peers/listener-*.ts peers/caller-*.ts; do
    [ -f "$file" ] && [ "$(stat -c %s "$file")" -gt 50000 ] || continue
    count=$((count + 1))
    format=$("$FFPROBE" -v error -show_entries format=format_name -of csv=p=0 "$file")
    [ "$format" = mpegts ] || { echo "$file: $format"; status=1; }
    stream_codecs "$file" h264 aac || status=1
done
[ "$count" -ge 2 ] || { echo "expected both receivers' streams, found $count: $(ls -l peers/)"; status=1; }
ls peers/caller-*.ts >/dev/null 2>&1 || { echo "the program's listener was never called"; status=1; }
no_secret kavren-secret-1 output.txt errors.txt data/logs/kavren.log || status=1
exit $status
