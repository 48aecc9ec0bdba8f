#!/bin/bash
# For stream_never_connected.js: a loopback port that takes connections and
# never answers (a stream to it stays connecting) and one nobody listens on
# (refused), in WORK/test-peers.json {"silent": …, "closed": …}.
#   stream_never_connected.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$here/free_port.sh"
read -r silent closed <<<"$(free_ports 2)"
echo "{\"silent\": $silent, \"closed\": $closed}" >"$work/test-peers.json"
client_peer_start "$work" /usr/bin/python3 -c '
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(8)
print("listening", flush=True)
held = []
while True:
    held.append(server.accept()[0])  # held open, never read nor answered
' "$silent"
for _ in $(seq 100); do grep -q listening "$work/client.log" 2>/dev/null && break; sleep 0.05; done
echo "silent on $silent, closed $closed"
