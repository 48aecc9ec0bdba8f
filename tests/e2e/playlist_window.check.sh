#!/bin/bash
# Judges playlist_window.js's modal answer: deleting the last play list warns.
set -eu
cd "${WORK:-.}"
line=$(awk '$0 == "[log] step delete-last" { on = 1; next } on && /^\[modal\]/ { print; exit }' output.txt)
[[ $line =~ ^\[modal\]\ Kavren\ \|\ .*At\ least\ one\ PlayList\ is\ required\. ]] || {
    echo "playlist_window: delete-last: got '$line'" >&2
    exit 1
}
