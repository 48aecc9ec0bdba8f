#!/bin/bash
# Judges show_open_stall.js's run from outside: /api, asked every 100 ms
# while the shows were opened and their cards built, answered every time
# within 250 ms of the program's own time (api_window).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "show_open_stall: the script did not finish" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "during the opens" 10
