#!/bin/bash
# After title_slow_drawing.js: /api/kavren, asked every 100 ms from outside
# while the title of long layers was added, shown, removed and previewed,
# answered every time within 0.5 s of the program's own time.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:?}"
[ -s api-window.txt ] || { echo "title_slow_drawing: the script did not reach its window" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <api-window.txt
api_window api-times.txt "$from" "$to" "while the title of long layers was drawn" 5 0.5
