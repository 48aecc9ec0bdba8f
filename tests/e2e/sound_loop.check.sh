#!/bin/bash
# Judges sound_loop.js (and, sourced, clip_sound_loop.js): the master's WAV, its first and last 200 ms left
# out (the take's own edges), is at the tone's level throughout, and above
# 4 kHz, where a clean 441 Hz sine leaves nothing, it stays below -45 dBFS:
# a lost, repeated or silent stretch of the tone clicks at -31 dBFS there.
set -u
me=$(basename "$0" .check.sh)
FFMPEG=${FFMPEG:-ffmpeg}
shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "$me: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$wav")
awk -v l="$length" 'BEGIN { exit !(l >= 4.5) }' || { echo "$me: the take is $length s, want 4.5 or more" >&2; exit 1; }
end=$(awk -v l="$length" 'BEGIN { print l - 0.2 }')
level() {  # $1: the filter before astats; prints the peak in dBFS
    "$FFMPEG" -nostdin -v info -i "$wav" -af "atrim=start=0.2:end=$end,asetpts=PTS-STARTPTS,pan=mono|c0=c0,$1astats=measure_overall=Peak_level:measure_perchannel=none" \
        -f null - 2>&1 | sed -n 's/.*Peak level dB: //p' | tail -1
}
failures=0
# The tone's level, in 100 ms windows: each within 0.5 dB of -20 dBFS peak.
quiet=$("$FFMPEG" -nostdin -v error -i "$wav" -af "atrim=start=0.2:end=$end,pan=mono|c0=c0,asetnsamples=n=4800:p=0,astats=metadata=1:reset=1:measure_overall=Peak_level:measure_perchannel=none,ametadata=print:key=lavfi.astats.Overall.Peak_level:file=-" \
    -f null - 2>/dev/null | sed -n 's/^lavfi.astats.Overall.Peak_level=//p' | head -n -1 |
    awk '{ d = $1 + 20; if (d < 0) d = -d; if (d > 0.5) n++ } END { print n + 0 }')
[ "$quiet" = 0 ] || { echo "$me: $quiet windows of 100 ms off the tone's level" >&2; failures=$((failures + 1)); }
high=$(level "highpass=f=4000,highpass=f=4000,highpass=f=4000,highpass=f=4000,atrim=start=0.1,")
[ -n "$high" ] && awk -v h="$high" 'BEGIN { exit !(h < -45) }' ||
    { echo "$me: above 4 kHz the take peaks at $high dBFS, want below -45 (a click)" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
