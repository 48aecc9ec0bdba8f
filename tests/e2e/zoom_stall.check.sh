#!/bin/bash
# Judges zoom_stall.js's run from outside: /api, asked every 100 ms while the
# plug-in was stopped and probed, answered every time, 99 in 100 within 200 ms.
set -eu
cd "${WORK:-.}"
[ -s api-times.txt ] || { echo "zoom_stall: no /api answers" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
api_p99 api-times.txt 20
