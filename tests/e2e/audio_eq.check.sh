#!/bin/bash
# Judges what audio_eq.js left in its work folder: the master's WAV slice by
# slice (ffmpeg's astats) and the column where the post-EQ spectrum's fill
# reaches highest in the last grab.
set -u
FFMPEG=${FFMPEG:-ffmpeg}
. "$(dirname "$0")/wav_slices.sh"
failures=0
fail() { echo "audio_eq: $*" >&2; failures=$((failures + 1)); }

shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "audio_eq: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}

plain=$(slice_peak "$wav" plain)
near "$plain" -12 0.5 || fail "the plain tone peaks at '$plain' dBFS, want -12"
bell=$(slice_peak "$wav" bell)
near "$bell" "$(awk -v p="$plain" 'BEGIN { print p - 6 }')" 0.3 || fail "the -6 dB bell: '$bell' dBFS against '$plain'"
off=$(slice_peak "$wav" eqoff)
near "$off" "$plain" 0.3 || fail "with Enable EQ off: '$off' dBFS against '$plain'"
cut=$(slice_peak "$wav" lowcut)
[ "$cut" = "-inf" ] || below "$cut" "$(awk -v p="$plain" 'BEGIN { print p - 30 }')" ||
    fail "the 48 dB/oct Low Cut at 4 kHz leaves '$cut' dBFS against '$plain'"
deleted=$(slice_peak "$wav" deleted)
near "$deleted" "$plain" 0.3 || fail "with the Low Cut deleted: '$deleted' dBFS against '$plain'"

# The spectrum's fill, a blend of (80,160,255) over the dark plot: in each
# column of the plot the highest pixel that is clearly blue; the highest of
# all must be the 1 kHz column (within 3 px).
read -r _ _ png px py pw ph want <<<"$(grep -m1 '^\[log\] spectrum ' output.txt)"
size=$("${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$png")
IFS=, read -r width height <<<"$size"
peak=$("$FFMPEG" -nostdin -v error -i "$png" -f rawvideo -pix_fmt rgb24 - |
    od -An -v -tu1 -w3 | awk -v W="$width" -v px="$px" -v py="$py" -v pw="$pw" -v ph="$ph" '
    { x = (NR - 1) % W; y = int((NR - 1) / W)
      if (x < px + 2 || x >= px + pw - 2 || y < py || y >= py + ph - 2) next
      r = $1; g = $2; b = $3
      if (b - r > 45 && b > g && (!(x in top) || y < top[x])) top[x] = y }
    END { best = -1; for (x in top) if (best < 0 || top[x] < top[best]) best = x; print best, top[best] }')
read -r column row <<<"$peak"
[ "$column" != "-1" ] && [ -n "$column" ] || fail "no spectrum fill in the grab"
[ -n "$column" ] && near "$column" "$want" 3 || fail "the spectrum peaks at column '$column' (row $row), want $want"
exit $((failures > 0))
