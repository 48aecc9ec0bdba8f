#!/bin/bash
# Judges ndi_input.js from outside the program: every /snapshot.jpg of the
# input, and the programme saved while it was on air, show ffmpeg's decoding
# of the published bars (within 8 a channel);
# the recording's WAV holds 1 kHz on the left and 440 Hz on the right at
# 48 kHz without a gap (astats' zero-crossing rates, silencedetect); and the
# strict runtime logged no fault (a frame freed twice, after its receiver,
# or never).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
here=$(dirname "${BASH_SOURCE[0]}")
failures=0
fail() { echo "ndi_input: $*" >&2; failures=$((failures + 1)); }

# The four pictures are judged side by side (each judge decodes two at
# 1080p), their verdicts read in order.
shots=(bars.jpg gone.jpg p216.jpg bars-programme.png)
judges=()
for shot in "${shots[@]}"; do
    python3 "$here/netvideo_judge.py" bars-reference.png "$shot" 960x540 8 >"judge-$shot.txt" 2>&1 &
    judges+=($!)
done
for i in "${!shots[@]}"; do
    wait "${judges[$i]}"
    verdict=$?
    cat "judge-${shots[$i]}.txt"
    [ "$verdict" = 0 ] || fail "${shots[$i]} is not the bars"
done

shopt -s nullglob
wavs=(rec/*.wav)
[ "${#wavs[@]}" = 1 ] || { fail "want one WAV in rec/: $(ls rec 2>&1)"; exit 1; }
wav=${wavs[0]}
facts=$("$FFPROBE" -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 "$wav")
[ "$facts" = "48000,2" ] || fail "the WAV is $facts, not 48000 Hz stereo"
# Half a second off either end: the take starts and ends where it will.
channel() { "$FFMPEG" -nostdin -v info -ss 0.5 -t 2 -i "$wav" -af "pan=mono|c0=c$1,$2" -f null - 2>&1; }
for side in "0 1000" "1 440"; do
    read -r c hz <<<"$side"
    rate=$(channel "$c" "astats=measure_perchannel=Zero_crossings_rate:measure_overall=none" |
        sed -n 's/.*Zero crossings rate: *\([0-9.]*\).*/\1/p' | tail -1)
    awk -v r="$rate" -v hz="$hz" 'BEGIN { want = 2 * hz / 48000; exit !(r != "" && r > want * 0.98 && r < want * 1.02) }' ||
        fail "channel $c crosses zero at rate '$rate', not that of $hz Hz"
    gaps=$(channel "$c" "silencedetect=n=-40dB:d=0.005" | grep -c "silence_start")
    [ "$gaps" = 0 ] || fail "channel $c has $gaps gaps"
done

if [ -s netsim/faults.log ]; then
    fail "the strict runtime found faults: $(cat netsim/faults.log)"
fi
[ "$failures" = 0 ]
