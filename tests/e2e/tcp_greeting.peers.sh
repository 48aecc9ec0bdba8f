#!/bin/bash
# The control surface of tcp_greeting.js: tcp_greeting/client.js (node) on
# a free port, written to test-peers.json, its findings to tcp-client.json.
#   tcp_greeting.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
printf '{"tcp": %s}\n' "$port" >"$work/test-peers.json"
rm -f "$work/tcp-client.json"
client_peer_start "$work" node "$here/tcp_greeting/client.js" "$port" "$work/tcp-client.json"
echo "the surface connects to 127.0.0.1:$port"
