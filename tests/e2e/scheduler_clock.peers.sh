#!/bin/bash
# For scheduler_clock.js: moves the fake clock. Each time the script makes
# WORK/req-<n>-<offset>.png, faketime.rc gets that offset (seconds from the
# real clock) and WORK/resp-<n>.txt says "moved" (curl_client.sh's loop).
#   scheduler_clock.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    exit 0
fi
move_clock() {
    printf '%+ds\n' "$1" >faketime.rc.tmp && mv faketime.rc.tmp faketime.rc && echo moved >"$2"
}
curl_client_start "$(pwd)" move_clock txt
