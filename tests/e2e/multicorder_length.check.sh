#!/bin/bash
# Judges multicorder_length.js: each file's length (ffprobe) against the
# whole seconds its finish line says (finished.txt): those are the take's
# start to its stop, rounded down, so the file holds at least them, less
# what its first picture came late, and less than a second more.
set -u
cd "${WORK:-.}"
[ -s finished.txt ] || { echo "multicorder_length: no finished.txt" >&2; exit 1; }
failures=0
while read -r logged file; do
    length=$("$FFPROBE" -v error -show_entries format=duration -of csv=p=0 "$file")
    echo "multicorder_length: $file: $length s, the log says $logged s"
    if ! awk -v a="$length" -v b="$logged" 'BEGIN { d = a - b; exit !(a != "" && d > -0.4 && d < 1) }'; then
        echo "multicorder_length: $file holds $length s; its line says $logged s" >&2
        failures=$((failures + 1))
    fi
done <finished.txt
[ "$failures" = 0 ]
