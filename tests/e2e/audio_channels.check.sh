#!/bin/bash
# Judges the master's WAV that audio_channels.js recorded, slice by slice
# and side by side: silent before the matrix routes channel 3 (-20 dBFS) to
# Master L, that tone on the left only afterwards, silent again with the
# "Default" preset.
set -u
. "$(dirname "$0")/wav_slices.sh"
failures=0
fail() { echo "audio_channels: $*" >&2; failures=$((failures + 1)); }
silent() { [ "$1" = "-inf" ] || below "$1" -90; }

shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "audio_channels: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}

for side in 1 2; do
    level=$(slice_peak "$wav" unrouted "$side")
    silent "$level" || fail "channel $side before routing: '$level' dBFS"
    level=$(slice_peak "$wav" default "$side")
    silent "$level" || fail "channel $side with the Default preset: '$level' dBFS"
done
left=$(slice_peak "$wav" routed 1)
near "$left" -20 0.5 || fail "Master L with channel 3 routed: '$left' dBFS, want -20"
right=$(slice_peak "$wav" routed 2)
silent "$right" || fail "Master R with channel 3 routed to the left: '$right' dBFS"
exit $((failures > 0))
