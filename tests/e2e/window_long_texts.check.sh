#!/bin/bash
# Judges window_long_texts.js: in each geometry the watcher wrote (xwininfo
# and the frame extents, one line per window), the main window lies inside
# the screen with its frame.
set -u
cd "${WORK:-.}"
read -r width height < <(xrandr --query | sed -n 's/.*current \([0-9]*\) x \([0-9]*\).*/\1 \2/p' | head -n 1)
failures=0 measured=0
for file in done-geometry-*.txt; do
    [ -s "$file" ] || { echo "window_long_texts: $file is empty" >&2; failures=$((failures + 1)); continue; }
    while read -r left top right bottom _ _ title; do
        [[ "$title" =~ ^Kavren(\ -\ |$) ]] || continue
        measured=$((measured + 1))
        echo "window_long_texts: $file: $left,$top to $right,$bottom"
        if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ "$right" -gt "$width" ] || [ "$bottom" -gt "$height" ]; then
            echo "window_long_texts: $file: the main window spans $left,$top to $right,$bottom on a ${width}x$height screen" >&2
            failures=$((failures + 1))
        fi
    done <"$file"
done
[ "$measured" -ge 2 ] || { echo "window_long_texts: the main window measured $measured times" >&2; exit 1; }
[ "$failures" = 0 ]
