#!/bin/bash
# After bounded_readers.js: /api, asked every 100 ms by the peer while the
# hostile documents were read and refused and after, answered every time
# within 100 ms of the program's own time.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:?}"
[ -s read-window.txt ] || { echo "bounded_readers: the script did not reach its window" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <read-window.txt
api_window api-times.txt "$from" "$to" "while hostile XML was read" 5 0.1
