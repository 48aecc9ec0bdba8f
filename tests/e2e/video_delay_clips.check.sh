#!/bin/bash
# Judges video_delay_clips.js by its clips: ffprobe for the codec, the frame
# count, the size and the rate; ffmpeg for the colour of the first and the
# last frame of the H.264 clip (red, then blue).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "video_delay_clips: $*" >&2; failures=$((failures + 1)); }
clip() { grep -a "^\[log\] clip $1 " output.txt | head -1 | sed "s/^\[log\] clip $1 //"; }
probe() { "$FFPROBE" -v error -select_streams v:0 -count_frames -show_entries "stream=$2" -of csv=p=0 "$1" </dev/null; }
# The mean colour of frame n as "r g b".
colour() {
    "$FFMPEG" -nostdin -v error -i "$1" -vf "select=eq(n\,$2),scale=1:1:flags=area" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs
}
near() { # "r g b" "r g b"
    read -r r1 g1 b1 <<<"$1"
    read -r r2 g2 b2 <<<"$2"
    for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
        [ "${d#-}" -le 40 ] || return 1
    done
}

h264=$(clip h264)
[ -f "$h264" ] || fail "no H.264 clip '$h264'"
[ "$(probe "$h264" codec_name)" = h264 ] || fail "codec $(probe "$h264" codec_name)"
frames=$(probe "$h264" nb_read_frames)
[ "$frames" = 50 ] || fail "H.264 frames: $frames"
first=$(colour "$h264" 0)
last=$(colour "$h264" $((frames - 1)))
near "$first" "255 0 0" || fail "first frame $first, not red"
near "$last" "0 0 255" || fail "last frame $last, not blue"

dv=$(clip dv)
[ -f "$dv" ] || fail "no DV clip '$dv'"
[ "$(probe "$dv" codec_name,width,height,r_frame_rate)" = "dvvideo,720,576,25/1" ] ||
    fail "DV stream: $(probe "$dv" codec_name,width,height,r_frame_rate)"
"$FFPROBE" -v error -show_entries format=format_name -of csv=p=0 "$dv" | grep -qx avi || fail "DV container"
[ "$failures" = 0 ] && echo "video_delay_clips: the clips hold"
exit $((failures > 0))
