#!/bin/bash
# Judges zoom_media.js after the program ended: the master's recording holds
# Anna's 1 kHz and Ben's 500 Hz, each at -12 dBFS (peak, within 1 dB)
# through a narrow band-pass, and nothing else above -40 dBFS once both
# are taken out; no picture block is left in the run-time folder.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
shopt -s nullglob
take=(take/*"master.wav")
[ "${#take[@]}" = 1 ] || { echo "zoom_media: want one master WAV in take/" >&2; ls -R take >&2; exit 1; }
level() { # filter, then the astats entry
    "$FFMPEG" -nostdin -v info -i "${take[0]}" -af "$1,atrim=start=0.5,astats=measure_overall=$2:measure_perchannel=none" \
        -f null - 2>&1 | sed -n "s/.*$3: *\(-inf\|-*[0-9.]*\).*/\1/p" | tail -1
}
narrow() { echo "bandpass=f=$1:width_type=q:w=8,bandpass=f=$1:width_type=q:w=8"; }
anna=$(level "$(narrow 1000)" Peak_level "Peak level dB")
ben=$(level "$(narrow 500)" Peak_level "Peak level dB")
rest=$(level "bandreject=f=1000:width_type=q:w=2,bandreject=f=1000:width_type=q:w=2,bandreject=f=500:width_type=q:w=2,bandreject=f=500:width_type=q:w=2,highpass=f=100" RMS_level "RMS level dB")
echo "1 kHz peak $anna dB, 500 Hz peak $ben dB, the rest $rest dB RMS"
ok=1
for got in "$anna" "$ben"; do
    awk -v v="$got" 'BEGIN { exit !(v != "" && v != "-inf" && v >= -13 && v <= -11) }' || ok=0
done
awk -v v="$rest" 'BEGIN { exit !(v == "-inf" || (v != "" && v < -40)) }' || ok=0
[ "$ok" = 1 ] || { echo "zoom_media: the master's tones are off" >&2; exit 1; }
left=$(ls -A home/run/kavren 2>/dev/null | grep -E '^kz' || true)
[ -z "$left" ] || { echo "zoom_media: blocks left in the run-time folder: $left" >&2; exit 1; }
echo "tones at their levels, nothing else, no block left"
