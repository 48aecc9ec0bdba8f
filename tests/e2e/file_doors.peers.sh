#!/bin/bash
# For file_doors.js: free ports for the program's web and TCP servers and
# the clients of file_doors/client.py, which call from this computer as the
# program's own user and from the LAN peer's address once the program
# answers, in the phases file_doors.js opens, and write WORK/client.json.
# Ports in WORK/test-peers.json.
#   file_doors.peers.sh start|stop        (in WORK)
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
rm -f "$work/client.json" "$work/owner.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/file_doors/client.py" "$web" "$tcp" "$work"
echo "web on $web, tcp on $tcp"
