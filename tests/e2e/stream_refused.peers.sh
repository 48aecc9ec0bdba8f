#!/bin/bash
# For stream_refused.js: a caller of the program's web port (http_caller.sh:
# WORK/ask-<n>, WORK/answer-<n>), which stands for a control surface reading
# /api and /statejson; the port in WORK/test-peers.json.
#   stream_refused.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/caller.pid" ] && kill -KILL "$(cat "$dir/caller.pid")" 2>/dev/null
    rm -f "$dir/caller.pid"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
echo "{\"web\": $port}" >"$work/test-peers.json"
. "$here/http_caller.sh"
start_http_caller "$port"
