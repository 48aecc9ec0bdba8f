#!/bin/bash
# For decklink_hang.js: a free port for the program's HTTP server and a
# judge that asks its /api every 100 ms from the first answer to the end
# (WORK/api-times.txt). The port in WORK/test-peers.json.
#   decklink_hang.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/poller.pid" ] && kill -KILL "$(cat "$dir/poller.pid")" 2>/dev/null
    rm -f "$dir/poller.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
start_api_poller "$port" "$work/api-times.txt"
echo "HTTP port $port"
