#!/bin/bash
# Judges zoom_return.js after the program ended: the master held Anna's
# 1 kHz and the 440 Hz tone; the return sound of the first and third "ret"
# (the master, then bus C) holds the 440 Hz at -12 dBFS (peak, within
# 1.5 dB) and no 1 kHz above -60 dBFS (RMS); the second "ret" brought no sound
# and no picture.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
shopt -s nullglob
level() { # file, filter[, RMS]: the peak (or RMS) level in dB once the filters have settled
    local what=${3:-Peak}
    "$FFMPEG" -nostdin -v info -i "$1" -af "$2,atrim=start=0.5,astats=measure_overall=${what}_level:measure_perchannel=none" \
        -f null - 2>&1 | sed -n "s/.*$what level dB: *\(-inf\|-*[0-9.]*\).*/\1/p" | tail -1
}
narrow() { echo "bandpass=f=$1:width_type=q:w=8,bandpass=f=$1:width_type=q:w=8"; }
# 1 kHz with the 440 Hz tone taken out first, so that its skirt does not count.
anna() { echo "bandreject=f=440:width_type=q:w=1,bandreject=f=440:width_type=q:w=1,$(narrow 1000)"; }
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v != "-inf" && v >= lo && v <= hi) }'; }
below() { awk -v v="$1" -v top="$2" 'BEGIN { exit !(v == "-inf" || (v != "" && v < top)) }'; }
ok=1
master=(take/*"master.wav")
[ "${#master[@]}" = 1 ] || { echo "zoom_return: want one master WAV" >&2; exit 1; }
a=$(level "${master[0]}" "$(anna)")
echo "the master: 1 kHz at $a dB"
within "$a" -16 -10 || { echo "zoom_return: Anna's tone is not on the master" >&2; ok=0; }
for n in 1 3; do
    wav=record-return-$n.wav
    [ -f "$wav" ] || { echo "zoom_return: no $wav" >&2; ok=0; continue; }
    t=$(level "$wav" "$(narrow 440)")
    k=$(level "$wav" "$(anna)" RMS)  # a click of a late block is no tone
    echo "$wav: 440 Hz at $t dB, 1 kHz at $k dB RMS"
    within "$t" -13.5 -10.5 || { echo "zoom_return: $wav lacks the tone" >&2; ok=0; }
    below "$k" -60 || { echo "zoom_return: $wav carries a Zoom input's sound" >&2; ok=0; }
done
others=(record-return-2*)
[ "${#others[@]}" = 0 ] || { echo "zoom_return: the second ret brought ${others[*]}" >&2; ok=0; }
[ "$ok" = 1 ] && echo "the return sound leaves the Zoom inputs out; the second ret brought nothing"
[ "$ok" = 1 ]
