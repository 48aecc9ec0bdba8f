#!/bin/bash
# For small_readers.js: free ports for the program's OSC server and two
# for its call server, and the outside controller small_readers/client.py (raw OSC
# datagrams, then TLS handshakes with the call port on request). Ports in
# WORK/test-peers.json.
#   small_readers.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r osc call moved <<<"$(free_ports 3)"
echo "{\"osc\": $osc, \"call\": $call, \"moved\": $moved}" >"$work/test-peers.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/small_readers/client.py" "$osc" "$work"
echo "osc on $osc, call on $call and $moved"
