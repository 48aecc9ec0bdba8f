#!/bin/bash
# Judges teams_return.js after the program ended, on what aiortc recorded
# of the return (teams-return.mkv): H.264 at 1280x720, at most 30 pictures
# a second, the programme's #2080C0 (within 16); over the stretch before
# the mute its sound holds the 440 Hz at least 20 dB above the meeting's
# 1 kHz (the mix-minus).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
rec=teams-return.mkv
[ -s "$rec" ] || { echo "teams_return: no recording" >&2; exit 1; }
ok=1
video=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 "$rec")
echo "the recording's video: $video"
[ "$video" = "h264,1280,720" ] || { echo "teams_return: want h264,1280,720" >&2; ok=0; }
# The pictures, and their rate from the packets' own times: never more
# than 30 a second (a busy machine sends fewer, which is no fault).
set -- $("$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$rec" | sort -g |
         awk 'NR == 1 { a = $1 } { b = $1; n++ } END { printf "%d ", n; if (n > 1 && b > a) printf "%.2f", (n - 1) / (b - a) }')
pictures=${1:-0} rate=${2:-}
echo "pictures: $pictures, a second: $rate"
awk -v n="$pictures" -v r="$rate" 'BEGIN { exit !(n >= 12 && r != "" && r <= 30.5) }' ||
    { echo "teams_return: $pictures pictures at $rate a second" >&2; ok=0; }
rgb=$("$FFMPEG" -nostdin -v error -i "$rec" -vf "setpts=PTS-STARTPTS,select='gte(t,1)',crop=64:64:608:328,scale=1:1" \
      -frames:v 1 -pix_fmt rgb24 -f rawvideo - | od -An -tu1 | tr -s ' ' | sed 's/^ //')
echo "the centre: $rgb"
set -- $rgb
near() { [ -n "$1" ] && [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 16 ]; }
{ near "${1:-}" 32 && near "${2:-}" 128 && near "${3:-}" 192; } || { echo "teams_return: not #2080C0" >&2; ok=0; }
# The sound of 0.5 s .. 2.5 s of the recording (the mute came later).
level() {
    "$FFMPEG" -nostdin -v info -i "$rec" -vn \
        -af "asetpts=PTS-STARTPTS,atrim=start=0.5:end=2.5,$1,atrim=start=0.2,astats=measure_overall=RMS_level:measure_perchannel=none" \
        -f null - 2>&1 | sed -n 's/.*RMS level dB: *\(-inf\|-*[0-9.]*\).*/\1/p' | tail -1
}
narrow() { echo "bandpass=f=$1:width_type=q:w=8,bandpass=f=$1:width_type=q:w=8"; }
a=$(level "$(narrow 440)")
k=$(level "$(narrow 1000)")
echo "the return's sound: 440 Hz at $a dB, 1 kHz at $k dB"
awk -v a="$a" -v k="$k" 'BEGIN { if (k == "-inf") k = -200; exit !(a != "" && a != "-inf" && a > -30 && a - k >= 20) }' ||
    { echo "teams_return: the 440 Hz is not 20 dB above the meeting's 1 kHz" >&2; ok=0; }
[ "$ok" = 1 ] && echo "the recorded return: the programme's picture and the mix-minus"
[ "$ok" = 1 ]
