#!/bin/bash
# Judges jitsi_return.js after the program ended: the master as recorded
# holds the 1 kHz test tone and Alice's 440 Hz; what aiortc decoded of the
# program's return sound (return.wav) holds the tone and not Alice, whom
# the mix-minus leaves out.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
level() { # file, filter, Peak|RMS: the level in dB once the filters have settled
    "$FFMPEG" -nostdin -v info -i "$1" -af "$2,atrim=start=0.5,astats=measure_overall=$3_level:measure_perchannel=none" \
        -f null - 2>&1 | sed -n "s/.*$3 level dB: *\(-inf\|-*[0-9.]*\).*/\1/p" | tail -1
}
narrow() { echo "bandpass=f=$1:width_type=q:w=8,bandpass=f=$1:width_type=q:w=8"; }
shopt -s nullglob
master=(take/*master.wav)
[ "${#master[@]}" = 1 ] || { echo "jitsi_return: want one master WAV" >&2; exit 1; }
heard=$(level "${master[0]}" "$(narrow 440)" Peak)
echo "the master: 440 Hz at $heard dB peak"
awk -v h="$heard" 'BEGIN { exit !(h != "" && h != "-inf" && h > -30) }' ||
    { echo "jitsi_return: Alice is not on the master" >&2; exit 1; }
[ -s return.wav ] || { echo "jitsi_return: aiortc decoded no return sound" >&2; exit 1; }
tone=$(level return.wav "$(narrow 1000)" Peak)
alice=$(level return.wav "bandreject=f=1000:width_type=q:w=1,bandreject=f=1000:width_type=q:w=1,$(narrow 440)" RMS)
echo "the return sound: 1 kHz at $tone dB peak, 440 Hz at $alice dB RMS"
awk -v t="$tone" -v a="$alice" 'BEGIN {
    if (t == "" || t == "-inf" || t < -30) { print "jitsi_return: no 1 kHz tone in the return" > "/dev/stderr"; exit 1 }
    if (!(a == "-inf" || (a != "" && a < t - 30))) { print "jitsi_return: Alice is heard in the return" > "/dev/stderr"; exit 1 }
}'
