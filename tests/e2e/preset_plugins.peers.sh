#!/bin/bash
# For preset_plugins.js: a free port for the TCP API and a client on
# loopback (preset_plugins/tcp_open.py) that opens WORK/elsewhere.kavr with
# OpenPreset once the script has written it, its reply in WORK/tcp-reply.txt.
# The port in WORK/test-peers.json.
#   preset_plugins.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/tcp.pid" ] && kill -TERM "$(cat "$work/tcp.pid")" 2>/dev/null
    rm -f "$work/tcp.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
tcp=$(free_port)
echo "{\"tcp\": $tcp}" >"$work/test-peers.json"
rm -f "$work/tcp-reply.txt"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/preset_plugins/tcp_open.py" "$tcp" "$work/elsewhere.kavr" \
    "$work/tcp-reply.txt" </dev/null >"$work/tcp.log" 2>&1 &
echo $! >"$work/tcp.pid"
echo "tcp on $tcp"
