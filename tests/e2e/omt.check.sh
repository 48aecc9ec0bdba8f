#!/bin/bash
# Judges omt.js from outside the program: the 720-line source without a
# colour space shown as ffmpeg decodes its bars with BT.709 (within 8 a
# channel); the recording's WAV is 48 kHz stereo whose two channels are the
# same (their difference silent) and carry the 1 kHz tone.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
here=$(dirname "${BASH_SOURCE[0]}")
failures=0
fail() { echo "omt: $*" >&2; failures=$((failures + 1)); }

python3 "$here/netvideo_judge.py" bars720-reference.png bars720.png 640x360 8 || fail "bars720.png is not the BT.709 bars"

shopt -s nullglob
wavs=(rec/*.wav)
[ "${#wavs[@]}" = 1 ] || { fail "want one WAV in rec/: $(ls rec 2>&1)"; exit 1; }
wav=${wavs[0]}
facts=$("$FFPROBE" -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 "$wav")
[ "$facts" = "48000,2" ] || fail "the WAV is $facts, not 48000 Hz stereo"
level() { # pan expression
    "$FFMPEG" -nostdin -v info -ss 0.4 -t 1.4 -i "$wav" -af "pan=mono|c0=$1,astats=measure_overall=Peak_level" \
        -f null - 2>&1 | sed -n 's/.*Peak level dB: *\([-a-z0-9.]*\).*/\1/p' | tail -1
}
left=$(level c0)
difference=$(level "c0-c1")
awk -v p="$left" 'BEGIN { exit !(p != "" && p != "-inf" && p > -40) }' || fail "the left channel's peak is '$left' dBFS: no tone"
awk -v d="$difference" 'BEGIN { exit !(d == "-inf" || (d != "" && d < -90)) }' ||
    fail "left minus right peaks at '$difference' dBFS: the channels differ"
rate=$("$FFMPEG" -nostdin -v info -ss 0.4 -t 1.4 -i "$wav" -af "pan=mono|c0=c1,astats=measure_perchannel=Zero_crossings_rate:measure_overall=none" \
    -f null - 2>&1 | sed -n 's/.*Zero crossings rate: *\([0-9.]*\).*/\1/p' | tail -1)
awk -v r="$rate" 'BEGIN { want = 2 * 1000 / 48000; exit !(r != "" && r > want * 0.98 && r < want * 1.02) }' ||
    fail "the right channel crosses zero at rate '$rate', not that of 1 kHz"
[ "$failures" = 0 ]
