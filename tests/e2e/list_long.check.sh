#!/bin/bash
# Judges list_long.js's run from outside: /api, asked every 100 ms once the
# show of 165,000 items is in, answered every time within 250 ms of the
# program's own time (api_window: no stall; each answer is an XML of 7.6 MB,
# some 20 ms here); the
# import report's log line names ten missing files and counts the rest in a
# line of a few KB.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "list_long: the script did not finish" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "after the open" 10
line=$(grep -m1 '^\[vmix\] ' output.txt) || { echo "list_long: no import report line" >&2; exit 1; }
echo "the report's line: ${#line} bytes"
[[ $line == *"clip 000009.mp4 and 164990 more" ]] || { echo "list_long: the report line: ${line:0:300}" >&2; exit 1; }
((${#line} < 4096)) || { echo "list_long: the report line takes ${#line} bytes" >&2; exit 1; }
