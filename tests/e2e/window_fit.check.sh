#!/bin/bash
# Judges window_fit.js's windows: every window in each geometry-<n>.txt
# (window_fit.watch.sh, from xwininfo and the frame extents) lies inside the
# screen with its frame and leaves the main window's status line in sight,
# and every window windows.txt names was measured.
set -u
cd "${WORK:-.}"
read -r width height < <(xrandr --query | sed -n 's/.*current \([0-9]*\) x \([0-9]*\).*/\1 \2/p' | head -n 1)
failures=0
fail() { echo "window_fit: $*" >&2; failures=$((failures + 1)); }
[ -s windows.txt ] || fail "no windows.txt"
[ -s status-line.txt ] || fail "no status-line.txt"
status_y=$(cat status-line.txt 2>/dev/null)
while read -r name rest; do
    [ "$name" = "-" ] && continue
    file=done-$name.txt
    [ -s "$file" ] || { fail "$rest: no geometry"; continue; }
    titles=${rest#* | }
    IFS='|' read -ra wanted <<<"$titles"
    for title in "${wanted[@]}"; do
        title=$(sed 's/^ *//; s/ *$//' <<<"$title")
        grep -qF " $title" "$file" || fail "$rest: \"$title\" is not among the windows the screen shows"
    done
    # The status line's top on the screen, from the main window's client area.
    status_top=$(awk -v y="${status_y:-0}" '$7 ~ /^Kavren( - |$)/ { print $6 + y; exit }' "$file")
    while read -r left top right bottom _ _ title; do
        if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ "$right" -gt "$width" ] || [ "$bottom" -gt "$height" ]; then
            fail "${rest%% |*}: \"$title\" spans $left,$top to $right,$bottom on a ${width}x$height screen"
        fi
        if [[ ! "$title" =~ ^Kavren(\ -\ |$) ]] && [ -n "$status_top" ] && [ "$bottom" -gt "$status_top" ]; then
            fail "${rest%% |*}: \"$title\" reaches $bottom, over the status line from $status_top"
        fi
    done <"$file"
done <windows.txt
echo "window_fit: $(grep -vc '^-' windows.txt) windows measured, $failures outside"
[ "$failures" = 0 ]
