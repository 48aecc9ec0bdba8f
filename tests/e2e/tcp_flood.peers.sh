#!/bin/bash
# For tcp_flood.js, in its network namespace: the crowd's addresses (50 in
# 10.77.10.0/24, 8 in 10.77.11.0/24, one in 10.77.12.0/24) on the peers'
# side, a free port for the program's TCP API in WORK/test-peers.json, and
# tcp_flood/client.py, ten nice levels up as the other machines are.
#   tcp_flood.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$here/free_port.sh"
. "$here/remote_priority.sh"
. "$here/peer_addresses.sh"
peer_addresses 10.77.10 2 51 && peer_addresses 10.77.11 2 9 && peer_addresses 10.77.12 2 2 || exit 1
port=$(free_port)
printf '{"tcp": %s}\n' "$port" >"$work/test-peers.json"
rm -f "$work/flood.json" "$work/go.json" "$work"/mark-*
client_peer_start "$work" "${remote[@]}" /usr/bin/python3 "$here/tcp_flood/client.py" "$port" "$work"
echo "the crowd waits for go.json, the TCP API on $port"
