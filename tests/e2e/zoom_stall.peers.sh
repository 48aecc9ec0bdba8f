#!/bin/bash
# For zoom_stall.js: zoom_session.peers.sh's client, and a judge that asks
# the program's /api every 100 ms from its first answer on (api_poller.sh),
# writing each call's time to WORK/api-times.txt.
#   zoom_stall.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
work=$(pwd)
dir=$work/peers
if [ "${1:-}" = stop ]; then
    [ -f "$dir/poller.pid" ] && kill -KILL "$(cat "$dir/poller.pid")" 2>/dev/null
    rm -f "$dir/poller.pid"
    exec bash "$here/zoom_session.peers.sh" stop
fi
bash "$here/zoom_session.peers.sh" start
mkdir -p "$dir"
. "$here/api_poller.sh"
port=$(sed -E 's/.*"port": ([0-9]+).*/\1/' "$work/test-peers.json")
start_api_poller "$port" "$work/api-times.txt"
