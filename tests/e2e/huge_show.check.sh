#!/bin/bash
# Judges huge_show.js's run from outside: /api, asked every 100 ms while
# the shows of 20,000 inputs were read and refused, answered every time
# within 50 ms of the program's own time (api_poller.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "huge_show: the script did not reach its window" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "while 20,000 inputs were refused" 3 0.05
