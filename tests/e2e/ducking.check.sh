#!/bin/bash
# Judges ducking.js: in the master's WAV the 440 Hz tone (the 3 kHz mic
# filtered away) is measured with ffmpeg's astats in 100 ms windows. Before
# the burst it is at its level; 300 ms after the burst began, to its end, it
# is 15 ± 0.5 dB lower; once the trigger's meter has fallen and hold and
# release have passed it is back; after "DuckingOff" mid-burst it is back
# from the window 100 ms later on.
set -u
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "ducking: $*" >&2; failures=$((failures + 1)); }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "ducking: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}
mark() { grep -a -m1 "^\[log\] mark $1 " output.txt | awk '{print $4}'; }

# The tone's RMS (dB) of each whole 100 ms window from $1 to $2 ms, one a
# line (the last one, which may be cut short, left out).
windows() {
    "$FFMPEG" -nostdin -v error -ss "$(awk -v f="$1" 'BEGIN { print f / 1000 }')" \
        -t "$(awk -v f="$1" -v t="$2" 'BEGIN { print (t - f) / 1000 }')" -i "$wav" \
        -af "pan=mono|c0=c0,lowpass=f=1000,lowpass=f=1000,lowpass=f=1000,lowpass=f=1000,asetnsamples=n=4800:p=0,astats=metadata=1:reset=1:measure_overall=RMS_level:measure_perchannel=none,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=-" \
        -f null - 2>/dev/null | sed -n 's/^lavfi.astats.Overall.RMS_level=//p' | head -n -1
}
# Every window from $1 to $2 within $4 dB of $3.
all_near() {
    local n=0 bad=0 v
    while read -r v; do
        n=$((n + 1))
        near "$v" "$3" "$4" || bad=$((bad + 1))
    done < <(windows "$1" "$2")
    [ "$n" -gt 0 ] && [ "$bad" -eq 0 ] || { echo "$n windows, $bad off: $(windows "$1" "$2" | xargs)"; return 1; }
}

burst=$(mark burst) ducked=$(mark ducked) silence=$(mark silence) back=$(mark back) end=$(mark end)
off=$(mark off) offEnd=$(mark offEnd)
[ -n "$back" ] && [ -n "$ducked" ] && [ -n "$offEnd" ] || { echo "ducking: marks missing" >&2; exit 1; }
# The plain level from the windows of the 600 ms before the burst.
plain=$(windows $((burst - 700)) $((burst - 100)) | awk '{ s += $1; n++ } END { if (n) printf "%.2f", s / n }')
[ -n "$plain" ] || fail "no tone before the burst"
reduced=$(awk -v p="$plain" 'BEGIN { print p - 15 }')
# The recording starts within a few tens of ms of the script's clock: the
# windows keep 100 ms clear of each mark (300 ms of the end of the run, where
# the recording's last blocks may lag).
# A loaded machine may start the mic's sound, or end it, later than the
# script's call: the windows also keep 100 ms clear of the moments the
# status showed the tone ducked and back.
later() { echo $(($1 > $2 ? $1 : $2)); }
out=$(all_near "$(later $((burst + 300)) $((ducked + 100)))" "$((silence - 100))" "$reduced" 0.5) ||
    fail "during the burst (want $reduced): $out"
# The trigger's meter falls about 0.63 dB per 10 ms block: from -6 dBFS it
# stays above the -35 dB threshold some 0.5 s, then hold (200 ms) and
# release (300 ms) follow.
out=$(all_near "$(later $((silence + 500 + 200 + 300 + 200)) $((back + 100)))" "$((end - 100))" "$plain" 0.5) ||
    fail "after hold + release (want $plain): $out"
out=$(all_near "$((off + 100))" "$((offEnd - 300))" "$plain" 0.5) || fail "after DuckingOff (want $plain): $out"
exit $((failures > 0))
