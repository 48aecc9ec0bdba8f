#!/bin/bash
# Judges the Render Graph window's snapshot that rendergraph.js logged
# ("rendergraph-view <png> x,y,w,h": the graph's rectangle): render bars
# (blue, or orange for flywheel frames) and the orange budget line in the plot, the dark lane backgrounds
# below it, and the red mark of the late frames of the script's stall.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "rendergraph: $*" >&2; failures=$((failures + 1)); }
# Pixels of the w x h area at x,y of the png within 8 of the colour RRGGBB.
count() { # png x y w h RRGGBB
    local r=$((16#${6:0:2})) g=$((16#${6:2:2})) b=$((16#${6:4:2}))
    "$FFMPEG" -nostdin -v error -i "$1" -vf "format=rgb24,crop=$4:$5:$2:$3" -frames:v 1 -f rawvideo - |
        od -An -tu1 -v | tr -s ' \n' '\n' | grep -v '^$' | paste - - - |
        awk -v r=$r -v g=$g -v b=$b 'function d(a, c) { return a > c ? a - c : c - a }
            d($1, r) <= 8 && d($2, g) <= 8 && d($3, b) <= 8 { n++ } END { print n + 0 }'
}

read -r _ _ png rect < <(grep -a '^\[log\] rendergraph-view ' output.txt | tail -1)
if [ -z "${rect:-}" ]; then
    fail "no snapshot logged"
    exit 1
fi
IFS=, read -r x y w h <<<"$rect"
# The plot and the three lanes below it, as the graph lays them out.
px=$((x + 78)) py=$((y + 22)) pw=$((w - 88)) ph=$((h - 42 - 46))
ly=$((py + ph + 6))
# The stall's tall bar is blue, or orange when the GUI thread had not
# planned that frame in time (a flywheel frame, as on a slow build).
bars=$(( $(count "$png" $px $py $pw $ph 3D9BE9) + $(count "$png" $px $py $pw $ph F0A030) ))
budget=$(count "$png" $px $py $pw $ph FF9C40)
lanes=$(count "$png" $px $ly $pw 40 151B21)
late=$(count "$png" $px $((ly + 14)) $pw 12 E5484D)
echo "rendergraph: render bars $bars px, budget line $budget px, lanes $lanes px, late marks $late px"
((bars >= 300)) || fail "too few render-bar pixels: $bars"
((budget >= 200)) || fail "no budget line: $budget"
((lanes >= pw * 20)) || fail "no lane backgrounds: $lanes"
((late >= 2)) || fail "no late mark in the Late lane: $late"
exit $((failures > 0))
