#!/bin/bash
# Judges record_slow_encoder.js's two MP4 files from outside: ffprobe's
# durations of video and sound against each other and the take, and in the
# second the beeps (ffmpeg-decoded sound) against their flashes (decoded
# pictures); the first take must have dropped pictures.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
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
    local vstart astart rate flashes beeps
    vstart=$(probe "$file" v:0 stream=start_time)
    astart=$(probe "$file" a:0 stream=start_time)
    rate=$(probe "$file" v:0 stream=r_frame_rate)
    # Flash onsets: frames whose luma rises above half after a dark one.
    "$FFMPEG" -v error -y -i "$file" -map 0:v:0 -vf "scale=1:1:flags=area" -f rawvideo -pix_fmt gray luma.raw
    flashes=$(od -An -v -tu1 -w1 luma.raw | awk -v s="$vstart" -v r="$rate" '
        BEGIN { split(r, f, "/"); fps = f[1] / f[2] }
        { if ($1 > 128 && prev <= 128) printf "%.4f ", s + (NR - 1) / fps; prev = $1 }')
    # Beep onsets: the first loud sample after 0.5 s of quiet.
    "$FFMPEG" -v error -y -i "$file" -map 0:a:0 -ac 1 -ar 48000 -f f32le sound.f32
    beeps=$(od -An -v -tf4 -w4 sound.f32 | awk -v s="$astart" '
        { x = $1 < 0 ? -$1 : $1; if (x > 0.1) { if (NR - last > 24000) printf "%.4f ", s + (NR - 1) / 48000; last = NR } }')
    echo "flashes: $flashes"
    echo "beeps: $beeps"
    # The clip's own picture reaches the output up to a frame after its
    # sound (the on-air path's plan latency, as in media_av_sync.js), and a
    # flash is seen on the first output frame after it starts: every gap
    # holds two frames. Late pictures stamped when encoded would drift 5 ms
    # a picture, so the gaps stay within one frame of each other.
    awk -v fl="$flashes" -v bp="$beeps" 'BEGIN {
        n = split(fl, f, " "); m = split(bp, b, " "); paired = 0; bad = 0
        for (i = 1; i <= m; ++i) {
            best = -1
            for (j = 1; j <= n; ++j) { d = b[i] - f[j]; if (d < 0) d = -d; if (best < 0 || d < best) best = d }
            if (best < 0 || best > 0.5) continue
            gaps[++paired] = best
            if (best > 0.08) { printf "beep at %.3f s is %.3f s from its flash\n", b[i], best > "/dev/stderr"; bad = 1 }
        }
        if (paired < 3) { print "only " paired " beeps paired with flashes" > "/dev/stderr"; exit 1 }
        lo = gaps[1]; hi = gaps[1]
        for (i = 2; i <= paired; ++i) { if (gaps[i] < lo) lo = gaps[i]; if (gaps[i] > hi) hi = gaps[i] }
        if (hi - lo > 0.04) { printf "the gaps drift by %.3f s across the take\n", hi - lo > "/dev/stderr"; bad = 1 }
    exit bad }' || fail "$file: beeps against flashes"
}

judge "${files[0]}" "${takes[0]}" 0
judge "${files[1]}" "${takes[1]}" 1
exit $((failures > 0))
