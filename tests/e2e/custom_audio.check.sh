#!/bin/bash
# Judges custom_audio.js's take: the custom input's track carries the tone
# at the level of the tone input's own track, within 0.1 dB (RMS over the
# take without half a second at either end).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
shopt -s nullglob
tone=(take/*" - tone.wav")
custom=(take/*" - custom.wav")
[ "${#tone[@]}" = 1 ] && [ "${#custom[@]}" = 1 ] || { echo "custom_audio: want one WAV a track in take/" >&2; ls take >&2; exit 1; }
rms() {
    "$FFMPEG" -nostdin -v info -ss 0.5 -t 2 -i "$1" -af "astats=measure_overall=RMS_level:measure_perchannel=none" \
        -f null - 2>&1 | sed -n 's/.*RMS level dB: *\(-*[0-9.]*\|-inf\).*/\1/p' | tail -1
}
a=$(rms "${tone[0]}")
b=$(rms "${custom[0]}")
echo "tone track $a dB, custom track $b dB"
awk -v a="$a" -v b="$b" 'BEGIN { if (a == "" || b == "" || a == "-inf" || a < -40) exit 1; d = a - b; if (d < 0) d = -d; exit !(d <= 0.1) }' ||
    { echo "custom_audio: the custom track is at '$b' dB against the tone's '$a' dB" >&2; exit 1; }
