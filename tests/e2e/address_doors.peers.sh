#!/bin/bash
# For address_doors.js: free ports for the program's web and TCP servers and
# the LAN client of address_doors/client.py, which asks once the program
# answers and writes WORK/client.json. Ports in WORK/test-peers.json.
#   address_doors.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r web tcp <<<"$(free_ports 2)"
echo "{\"web\": $web, \"tcp\": $tcp}" >"$work/test-peers.json"
rm -f "$work/client.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/address_doors/client.py" "$web" "$tcp" "$work"
echo "web on $web, tcp on $tcp"
