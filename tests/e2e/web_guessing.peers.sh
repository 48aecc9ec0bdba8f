#!/bin/bash
# For web_guessing.js, in its network namespace: a crowd of 31 addresses
# (10.77.40.2 ... 10.77.40.32) on the peers' side, a free port for the web
# server in WORK/test-peers.json, and web_guessing/client.py, which sends
# the script's tries from them.
#   web_guessing.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$here/free_port.sh"
. "$here/peer_addresses.sh"
peer_addresses 10.77.40 2 32 || exit 1
port=$(free_port)
printf '{"web": %s}\n' "$port" >"$work/test-peers.json"
client_peer_start "$work" /usr/bin/python3 "$here/web_guessing/client.py" "$port" "$work"
echo "the guesser waits for tries on $port"
