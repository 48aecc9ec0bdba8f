#!/bin/bash
# Judges the master's WAV of vst_generic_editor.js (ffmpeg's astats): the
# tone as it is, then scaled by the zoo's Gain as the dragged slider set it.
set -u
. "$(dirname "$0")/wav_slices.sh"
failures=0
fail() { echo "vst_generic_editor: $*" >&2; failures=$((failures + 1)); }
shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "vst_generic_editor: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}
gain=$(sed -n 's/^\[log\] zoo-gain //p' output.txt | head -1)
[ -n "$gain" ] || { echo "vst_generic_editor: no zoo-gain line" >&2; exit 1; }
plain=$(slice_peak "$wav" plain)
near "$plain" -20 0.1 || fail "the plain tone peaks at '$plain' dBFS, want -20"
dragged=$(slice_peak "$wav" dragged)
want=$(awk -v g="$gain" 'BEGIN { print -20 + 20 * log(g) / log(10) }')
near "$dragged" "$want" 0.2 || fail "with Gain $gain: '$dragged' dBFS, want $want"
exit $((failures > 0))
