#!/bin/bash
# For page_filter.js: free ports for a LAN listener's TCP and UDP and a
# probe (WORK/test-peers.json), a counter of what reaches them on the wire
# (wire_counter.py, WORK/packets.json), and the page host's network
# namespace read from outside (host_namespace.py).
#   page_filter.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$here/free_port.sh"
read -r tcp udp probe <<<"$(free_ports 3)"
echo "{\"tcp\": $tcp, \"udp\": $udp}" >"$work/test-peers.json"
client_peer_start "$work" /usr/bin/python3 -c "
import sys; sys.path.insert(0, sys.argv[1])
import host_namespace, wire_counter
work = sys.argv[2]
wire = wire_counter.WireCounter(work, 'packets.json', [$tcp], [$udp], $probe)
wire.prove('10.77.0.2')
host_namespace.answer(work)
import time
while True:
    time.sleep(1)" "$here" "$work"
echo "the LAN listener's ports: tcp $tcp, udp $udp"
