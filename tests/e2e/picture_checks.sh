#!/bin/bash
# Judges of saved pictures for the prompter check scripts (sourced; FFMPEG
# set). Each prints what it measured and returns non-zero on a failure.

# The mean grey difference of two pictures, the second first passed through
# `filter` (a filter chain, or "null").
mean_difference() { # a b filter
    ${FFMPEG:-ffmpeg} -v error -i "$1" -i "$2" -filter_complex \
        "[1:v]$3[b];[0:v][b]blend=all_mode=difference,format=gray,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" \
        -f null - 2>&1 | grep -o 'YAVG=[0-9.]*' | head -1 | cut -d= -f2
}

# `mirrored` is `plain` turned by 180 degrees: close to the plain one flipped
# both ways (within `tolerance` grey levels on average), far from it unflipped.
turned_by_180() { # mirrored plain tolerance
    local turned same
    turned=$(mean_difference "$1" "$2" hflip,vflip)
    same=$(mean_difference "$1" "$2" null)
    echo "mean difference: $1 vs $2 turned $turned, as it is $same"
    [ -n "$turned" ] && [ -n "$same" ] || { echo "ffmpeg measured nothing"; return 1; }
    awk -v d="$turned" -v s="$same" -v t="$3" 'BEGIN { exit !(d < t && s > 4 * d + 1) }' ||
        { echo "$1 is not $2 turned by 180 degrees"; return 1; }
}
