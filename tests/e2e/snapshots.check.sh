#!/bin/bash
# Judges snapshots.js's files with ffprobe and ffmpeg: pixel formats and the
# red centre of the Output still.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "snapshots: $*" >&2; failures=$((failures + 1)); }
name=$(sed -n 's/.*snapshot-name \(.*\.png\).*/\1/p' output.txt | tail -1)
[ -n "$name" ] && [ -f "rec/$name" ] || { echo "snapshots: no default still '$name'" >&2; exit 1; }
pix() { "$FFPROBE" -v error -show_entries stream=codec_name,pix_fmt -of csv=p=0 "$1"; }
[ "$(pix "rec/$name")" = "png,rgb24" ] || fail "Output still: $(pix "rec/$name")"
[ "$(pix rec/input.png)" = "png,rgba" ] || fail "input still: $(pix rec/input.png)"
case "$(pix rec/shots/x.jpg)" in mjpeg,*) ;; *) fail "x.jpg: $(pix rec/shots/x.jpg)" ;; esac
[ "$(pix rec/still.png)" = "png,rgb24" ] || fail "still.png: $(pix rec/still.png)"
centre=$("$FFMPEG" -nostdin -v error -i "rec/$name" -vf "crop=2:2:iw/2-1:ih/2-1,scale=1:1" -f rawvideo -pix_fmt rgb24 - | od -An -tu1)
echo "$centre" | awk '{ exit !($1 >= 247 && $2 <= 8 && $3 <= 8) }' || fail "Output centre is $centre"
exit $((failures > 0))
