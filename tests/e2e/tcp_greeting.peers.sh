#!/bin/bash
# The control surface of tcp_greeting.js: tcp_greeting/client.js (node) on
# a free port, written to test-peers.json, its findings to tcp-client.json.
#   tcp_greeting.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/client.pid" ] && kill -TERM "$(cat "$work/client.pid")" 2>/dev/null
    rm -f "$work/client.pid"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
printf '{"tcp": %s}\n' "$port" >"$work/test-peers.json"
rm -f "$work/tcp-client.json"
node "$here/tcp_greeting/client.js" "$port" "$work/tcp-client.json" </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "the surface connects to 127.0.0.1:$port"
