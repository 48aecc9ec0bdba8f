#!/bin/bash
# For http_hardening.js: a free port for the program's HTTP server and the
# client of http_hardening/flood.py, which writes WORK/flood.json when done.
# Port in WORK/test-peers.json.
#   http_hardening.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/flood.pid" ] && kill -TERM "$(cat "$work/flood.pid")" 2>/dev/null
    rm -f "$work/flood.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
python3 "$(dirname "${BASH_SOURCE[0]}")/http_hardening/flood.py" "$port" "$work/flood.json" \
    </dev/null >"$work/flood.log" 2>&1 &
echo $! >"$work/flood.pid"
echo "flood client for port $port"
