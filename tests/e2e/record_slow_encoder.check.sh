#!/bin/bash
# Judges record_slow_encoder.js's two MP4 files from outside: ffprobe's
# durations of video and sound against each other and the take, and in the
# second the beeps (ffmpeg-decoded sound) against their flashes (decoded
# pictures); the first take must have dropped pictures.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
. "$(dirname "${BASH_SOURCE[0]}")/flash_beep.sh"
failures=0
fail() { echo "record_slow_encoder: $*" >&2; failures=$((failures + 1)); }
mapfile -t files < <(ls rec/*.mp4 2>/dev/null | sort)
mapfile -t takes < <(grep -o 'take-ms [0-9]* dropped [0-9]*' output.txt)
[ "${#files[@]}" = 2 ] && [ "${#takes[@]}" = 2 ] \
    || { echo "record_slow_encoder: ${#files[@]} recordings, ${#takes[@]} takes" >&2; exit 1; }

probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }

# judge <file> <take line> <sync: 1 to judge flashes against beeps>
judge() {
    local file=$1 take dropped video audio frames
    take=$(echo "$2" | awk '{ print $2 / 1000 }')
    dropped=$(echo "$2" | awk '{ print $4 }')
    video=$(probe "$file" v:0 stream=duration)
    audio=$(probe "$file" a:0 stream=duration)
    frames=$(probe "$file" v:0 stream=nb_frames)
    echo "$file: take $take s, video $video s ($frames frames), sound $audio s, $dropped dropped"
    awk -v v="$video" -v a="$audio" 'BEGIN { d = v - a; if (d < 0) d = -d; exit !(d <= 0.04) }' \
        || fail "$file: video $video s and sound $audio s differ by more than 40 ms"
    # The take as the script timed it holds the recording's start-up as well.
    awk -v v="$video" -v t="$take" 'BEGIN { exit !(v >= t - 0.3 && v <= t + 0.04) }' \
        || fail "$file: video $video s for a take of $take s"
    if [ "$3" = 0 ]; then
        [ "$dropped" -gt 0 ] || fail "$file: the slow encoder dropped no picture"
        return 0
    fi
    # The clip's own picture reaches the output up to a frame after its
    # sound (the on-air path's plan latency, as in media_av_sync.js), and a
    # flash is seen on the first output frame after it starts: every gap
    # holds two frames.
    flash_beep_judge "$file" 0.08 || fail "$file: beeps against flashes"
}

judge "${files[0]}" "${takes[0]}" 0
judge "${files[1]}" "${takes[1]}" 1
exit $((failures > 0))
