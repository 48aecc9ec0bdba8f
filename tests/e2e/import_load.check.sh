#!/bin/bash
# Judges import_load.js's run from outside: /api, asked every 100 ms by
# the peer through each import and open and three answers after it,
# answered from the published state beside the GUI thread: every time
# within 100 ms of the program's own time, 99 in 100 within 50 ms (less
# what the answering threads waited for a processor: api_poller.py). The
# large files go.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
rm -f wide.vmix dense.vmix macros.json
[ -s api-windows.txt ] || { echo "import_load: no windows marked" >&2; exit 1; }
failed=0
while read -r from to what; do
    api_window api-times.txt "$from" "$to" "$what" 3 0.1 - 0.05 || failed=1
done <api-windows.txt
exit $failed
