#!/bin/bash
# Judges record_core.js's recording from outside the program: run in the
# work folder after the program exited (FFMPEG, FFPROBE, WORK given by the
# runner); any failed check exits non-zero.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
FILE=record.mp4
failures=0
fail() { echo "record_core: $*" >&2; failures=$((failures + 1)); }

[ -s "$FILE" ] || { echo "record_core: no $FILE" >&2; exit 1; }

probe() { "$FFPROBE" -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$FILE"; }
expect() {  # expect <what> <actual> <expected>
    [ "$2" = "$3" ] || fail "$1: expected $3, got $2"
}

# Video: H.264, 4:2:0, BT.709 limited range.
expect "video codec" "$(probe v:0 stream=codec_name)" h264
expect "pixel format" "$(probe v:0 stream=pix_fmt)" yuv420p
expect "colour matrix" "$(probe v:0 stream=color_space)" bt709
expect "colour range" "$(probe v:0 stream=color_range)" tv
# Sound: AAC, 48 kHz stereo.
expect "audio codec" "$(probe a:0 stream=codec_name)" aac
expect "sample rate" "$(probe a:0 stream=sample_rate)" 48000
expect "channels" "$(probe a:0 stream=channels)" 2

# Timing: pts step 1001/30000 s, strictly increasing; a keyframe exactly
# every 60 frames; as many frames as the duration holds (±1).
time_base=$(probe v:0 stream=time_base)
packets=$("$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts,flags -of csv=p=0 "$FILE")
echo "$packets" | awk -F, -v tb="$time_base" '
    BEGIN { split(tb, t, "/"); step = 1001 / 30000 * t[2] / t[1]; bad = 0 }
    {
        if (NR > 1 && ($1 - last < step - 1 || $1 - last > step + 1)) { print "pts step " ($1 - last) " at packet " NR - 1 " (want " step ")"; bad = 1 }
        key = index($2, "K") > 0
        if (key != ((NR - 1) % 60 == 0)) { print "keyframe flag " key " at frame " NR - 1; bad = 1 }
        last = $1
    }
    END { exit bad }' >&2 || fail "video timing"
frames=$(echo "$packets" | grep -c .)
duration=$(probe v:0 stream=duration)
awk -v n="$frames" -v d="$duration" 'BEGIN { e = d * 30000 / 1001; exit !(n >= e - 1 && n <= e + 1) }' \
    || fail "frames $frames for duration $duration"

# Pictures: the centre is red, then blue, with one change (each channel ±8).
"$FFMPEG" -nostdin -v error -y -i "$FILE" -map 0:v:0 -vf "crop=2:2:iw/2-1:ih/2-1,scale=1:1:flags=neighbor" \
    -f rawvideo -pix_fmt rgb24 centre.rgb
colours=$(od -An -v -tu1 -w3 centre.rgb)
first_blue=$(echo "$colours" | awk '
    function near(v, w) { return v >= w - 8 && v <= w + 8 }
    {
        c = near($1, 255) && near($2, 0) && near($3, 0) ? "red" : near($1, 0) && near($2, 0) && near($3, 255) ? "blue" : "other"
        if (c == "other") { print "frame " NR - 1 " is " $1 "," $2 "," $3 > "/dev/stderr"; bad = 1 }
        if (c != prev) { changes++; if (c == "blue") at = NR - 1 }
        if (NR == 1 && c != "red") { print "the first picture is not red" > "/dev/stderr"; bad = 1 }
        prev = c
    }
    END { if (changes != 2 || at == "") { print "colour changes: " changes - 1 > "/dev/stderr"; bad = 1 } print at; exit bad }') \
    || fail "pictures"

# Sound: the tone starts within one frame of the first blue picture; its peak is -18 dBFS ±0.5.
if [ -n "$first_blue" ]; then
    video_start=$(probe v:0 stream=start_time)
    audio_start=$(probe a:0 stream=start_time)
    "$FFMPEG" -nostdin -v error -y -i "$FILE" -map 0:a:0 -ac 1 -f f32le sound.f32
    first_sound=$(od -An -v -tf4 -w4 sound.f32 | awk '{ if ($1 > 0.01 || $1 < -0.01) { print NR - 1; exit } }')
    if [ -z "$first_sound" ]; then
        fail "no tone in the sound"
    else
        awk -v b="$first_blue" -v s="$first_sound" -v vs="$video_start" -v as="$audio_start" 'BEGIN {
            picture = vs + b * 1001 / 30000; tone = as + s / 48000
            printf "first blue picture %.4f s, tone %.4f s\n", picture, tone
            d = tone - picture; if (d < 0) d = -d; exit !(d <= 1001 / 30000) }' >&2 || fail "tone against picture"
    fi
fi
# The level is the tone's own, over its first second: the take ends mid-tone
# at the stop, and AAC's last frame may overshoot that edge.
tone_from=$(awk -v s="${first_sound:-0}" 'BEGIN { printf "%.4f", s / 48000 }')
peak=$("$FFMPEG" -nostdin -v info -i "$FILE" -map 0:a:0 -af "atrim=start=$tone_from:duration=1,astats=measure_perchannel=none" -f null - 2>&1 |
    awk -F: '/Peak level dB/ { gsub(/ /, "", $2); print $2 }' | tail -1)
awk -v p="$peak" 'BEGIN { exit !(p != "" && p >= -18.5 && p <= -17.5) }' || fail "peak level $peak dBFS"

# The hardware-preferring session fell back to the CPU with a notice.
grep -q "encoding with libx264 on the CPU" data/logs/kavren.log || fail "no CPU-fallback notice in the log"

exit $((failures > 0))
