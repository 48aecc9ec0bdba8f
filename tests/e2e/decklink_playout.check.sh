#!/bin/bash
# Judges decklink_playout.js from outside, on what the simulated cards
# played: Play's last frame (2vuy) decodes red within 8 and its sound holds
# the master's 1 kHz test tone (-18 dBFS peak, -21 dBFS RMS) within 0.5 dB;
# the keying card's last BGRA frame is straight white at half alpha
# (255, 255, 255, 128); the 10-bit card's v210 frame decodes red within 8.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "decklink_playout: $*" >&2; failures=$((failures + 1)); }

# centre <file> <ffmpeg input options...>: the decoded centre pixel as "r g b".
centre() {
    local file=$1
    shift
    "$FFMPEG" -nostdin -v error "$@" -s 1920x1080 -i "$file" -frames:v 1 -vf "crop=2:2:959:539,scale=1:1:in_color_matrix=bt709:in_range=tv" \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs
}
near_red() { awk -v c="$1" 'BEGIN { split(c, p, " "); exit !(p[1] >= 247 && p[2] <= 8 && p[3] <= 8) }'; }

play=$(centre out/Play/frame.2vuy -f rawvideo -pix_fmt uyvy422)
echo "Play: centre $play"
near_red "$play" || fail "Play's frame is not red: $play"
ten=$(centre out/Ten/frame.v210 -f v210)
echo "Ten: centre $ten"
near_red "$ten" || fail "the v210 frame is not red: $ten"

key=$(python3 -c '
import sys
data = open("out/Key/frame.BGRA", "rb").read()
at = (540 * 1920 + 960) * 4
print(*data[at:at + 4])')
echo "Key: centre B G R A = $key"
[ "$key" = "255 255 255 128" ] || fail "the straight key frame holds $key, not 255 255 255 128"

stats=$("$FFMPEG" -nostdin -v info -f s32le -ar 48000 -ac 2 -ss 0.4 -t 1.2 -i out/Play/audio.s32le \
    -af "pan=mono|c0=c0,astats=measure_overall=none" -f null - 2>&1)
rms=$(sed -n 's/.*RMS level dB: *\(-\?[0-9.]*\).*/\1/p' <<<"$stats" | tail -1)
echo "Play: sound RMS $rms dBFS"
awk -v r="$rms" 'BEGIN { exit !(r != "" && r > -21.51 && r < -20.51) }' || fail "the tone is at $rms dBFS RMS, not -21"
[ "$failures" = 0 ]
