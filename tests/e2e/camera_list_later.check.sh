#!/bin/bash
# Judges camera_list_later.js's run from outside: /api, asked every 100 ms
# while the media back end's first camera list waited, answered every time
# within 250 ms of the program's own time (api_window).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "camera_list_later: the script did not reach its wait" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "while the camera list waited" 10
