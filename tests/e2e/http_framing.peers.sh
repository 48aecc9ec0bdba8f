#!/bin/bash
# For http_framing.js: free ports for the program's web, TCP and call
# servers (WORK/test-peers.json) and the client of http_framing/smuggler.py,
# which starts once the script writes WORK/go.json and leaves
# WORK/framing.json.
#   http_framing.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/smuggler.pid" ] && kill -TERM "$(cat "$work/smuggler.pid")" 2>/dev/null
    rm -f "$work/smuggler.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
echo "{\"web\": $(free_port), \"tcp\": $(free_port), \"call\": $(free_port)}" >"$work/test-peers.json"
python3 "$(dirname "${BASH_SOURCE[0]}")/http_framing/smuggler.py" "$work" </dev/null >"$work/smuggler.log" 2>&1 &
echo $! >"$work/smuggler.pid"
echo "framing client started: $(cat "$work/test-peers.json")"
