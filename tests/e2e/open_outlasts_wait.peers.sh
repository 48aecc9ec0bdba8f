#!/bin/bash
# For open_outlasts_wait.js: a free port for the program's HTTP server
# (WORK/test-peers.json) and the caller of http_caller.sh.
#   open_outlasts_wait.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/caller.pid" ] && kill -KILL "$(cat "$dir/caller.pid")" 2>/dev/null
    rm -f "$dir/caller.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/http_caller.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
start_http_caller "$port"
echo "HTTP port $port"
