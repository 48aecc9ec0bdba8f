#!/bin/bash
# After pptx_render.js: the three decks were drawn by the built-in renderer,
# their cached first slides are 1920x1080 (16:9: shapes, table) and
# 1440x1080 (4:3), and the long deck the quit interrupted left nothing
# behind.
set -u
work=${WORK:?}
for deck in shapes square table; do
    grep -q "Presentation $deck.pptx: slides by built-in" "$work/errors.txt" "$work/data/logs/"*.log ||
        { echo "no built-in log line for $deck.pptx"; exit 1; }
done
sizes=$(for f in "$work"/data/presentations/*/builtin1/Slide1.png; do
    "${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$f"
done | sort | tr '\n' ' ')
[ "$sizes" = "1440x1080 1920x1080 1920x1080 " ] || { echo "cached first slides: $sizes"; exit 1; }
[ "$(ls "$work"/data/presentations/*/builtin1/ | grep -c png)" = 4 ] || { echo "not four slide pictures"; exit 1; }
# The long deck was still rendering at the quit: nothing of it in place,
# no temporary folder left.
grep -q "Presentation many.pptx" "$work/errors.txt" "$work/data/logs/"*.log && { echo "the long deck finished"; exit 1; }
leftover=$(find "$work/data/presentations" -name '*.part' | head -1)
[ -z "$leftover" ] || { echo "left behind: $leftover"; exit 1; }
