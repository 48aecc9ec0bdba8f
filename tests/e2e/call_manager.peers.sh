#!/bin/bash
# For call_manager.js, in its network namespace: the aiortc guests (the
# program's call port at 10.77.0.1:8089) and curl as the client of the
# program's HTTP server on port 8088 (curl_client.sh; the name in
# WORK/req-<n>-<name>.png is the path with "Q" for "?").
#   call_manager.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/call_peers/guests.sh"
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    guests_stop "$(pwd)"
    curl_client_stop "$(pwd)"
    exit 0
fi
fetch_api() {
    local path
    path=$(printf '%s' "$1" | tr 'Q' '?')
    status=$(curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:8088/$path") || return
    { echo "$status"; cat "$3/body"; } >"$2"
}
guests_start "$(pwd)" 10.77.0.1 8089
curl_client_start "$(pwd)" fetch_api txt
echo "aiortc guests and curl started"
