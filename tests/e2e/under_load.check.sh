#!/bin/bash
# Judges under_load.js's run from outside: /api, asked every 100 ms by the
# peer while the hog ran, answered every time, 99 in 100 within 200 ms,
# up to the end of the script's window.
set -eu
cd "${WORK:-.}"
[ -s api-times.txt ] || { echo "under_load: no /api answers" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
# Only the answers up to the script's end of the window (api-judged.txt):
# while the program stops, the poller's calls go unanswered.
[ -s api-judged.txt ] || { echo "under_load: no api-judged.txt" >&2; exit 1; }
head -n "$(cat api-judged.txt)" api-times.txt >api-window.txt
api_p99 api-window.txt 50
