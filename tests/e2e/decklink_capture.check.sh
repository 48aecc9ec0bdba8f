#!/bin/bash
# Judges decklink_capture.js from outside: every snapshot shows ffmpeg's
# bars (within 8 a channel), the v210 input's view is within 2 of the 2vuy
# input's in Y'CbCr, the recording's WAV holds the 1 kHz tone at -23 dBFS RMS (within
# 0.5 dB), and the refused sound was logged once.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
here=$(dirname "${BASH_SOURCE[0]}")
failures=0
fail() { echo "decklink_capture: $*" >&2; failures=$((failures + 1)); }

for shot in bars.jpg timeline-lost.jpg timeline-rgb.jpg rgb.jpg bars-view.png; do
    python3 "$here/netvideo_judge.py" bars-reference.png "$shot" 1280x720 8 || fail "$shot is not the bars"
done
python3 "$here/decklink/yuv_judge.py" bars-view.png v210-view.png 1280x720 2 || fail "the v210 input differs from the 2vuy input"

shopt -s nullglob
wavs=(rec/*.wav)
[ "${#wavs[@]}" = 1 ] || { fail "want one WAV in rec/: $(ls rec 2>&1)"; exit 1; }
stats=$("$FFMPEG" -nostdin -v info -ss 0.5 -t 2 -i "${wavs[0]}" -af "pan=mono|c0=c0,astats=measure_overall=none" \
    -f null - 2>&1)
rms=$(sed -n 's/.*RMS level dB: *\(-\?[0-9.]*\).*/\1/p' <<<"$stats" | tail -1)
rate=$(sed -n 's/.*Zero crossings rate: *\([0-9.]*\).*/\1/p' <<<"$stats" | tail -1)
echo "recording: RMS $rms dBFS, zero crossings rate $rate"
awk -v r="$rms" 'BEGIN { exit !(r != "" && r > -23.51 && r < -22.51) }' || fail "the recording's RMS is $rms dBFS"
awk -v r="$rate" 'BEGIN { want = 2 * 1000 / 48000; exit !(r != "" && r > want * 0.98 && r < want * 1.02) }' ||
    fail "the recording's zero crossings rate $rate is not that of 1 kHz"

count=$(grep -c "Old Sound refused sound in 4 channels" data/logs/kavren.log)
[ "$count" = 1 ] || fail "the refused sound is logged $count times"
[ "$failures" = 0 ]
