#!/bin/bash
# For page_doors.js: free ports for the program's web, TCP and OSC servers
# and for the LAN peer's listeners, and the peer itself (page_doors/lan_peer.py),
# which writes what its listeners hear to WORK/heard.log and what reached
# their ports on the wire to WORK/packets.json. Ports in WORK/test-peers.json.
#   page_doors.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM "$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
# Each port free_port gives is reserved: no two are the same.
web=$(free_port)
tcp=$(free_port)
osc=$(free_port)
listen=$(free_port)
stun=$(free_port)
quic=$(free_port)
probe=$(free_port)
echo "{\"web\": $web, \"tcp\": $tcp, \"osc\": $osc, \"listen\": $listen, \"stun\": $stun, \"quic\": $quic}" \
    >"$work/test-peers.json"
rm -f "$work/heard.log"
: >"$work/heard.log"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/page_doors/lan_peer.py" "$tcp" "$osc" "$listen" "$stun" "$quic" "$probe" "$work" \
    </dev/null >"$work/peer.log" 2>&1 &
echo $! >"$work/peer.pid"
echo "web on $web, tcp on $tcp, osc on $osc; the peer listens on $listen (tcp), $stun and $quic (udp)"
