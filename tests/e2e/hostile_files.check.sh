#!/bin/bash
# Judges hostile_files.js's run from outside: /api, asked every 100 ms by
# the peer while the files were read, answered every time, 99 in 100 within
# 200 ms.
set -eu
cd "${WORK:-.}"
[ -s api-times.txt ] || { echo "hostile_files: no /api answers" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
api_p99 api-times.txt 20
