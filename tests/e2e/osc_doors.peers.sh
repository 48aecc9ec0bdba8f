#!/bin/bash
# For osc_doors.js: free ports for the program's OSC and web servers and
# the controller osc_doors/client.py, which sends from the namespace's peer
# addresses once the program answers and writes WORK/client.json. Ports in
# WORK/test-peers.json.
#   osc_doors.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r osc web <<<"$(free_ports 2)"
password=s3cret-osc
echo "{\"osc\": $osc, \"web\": $web, \"password\": \"$password\"}" >"$work/test-peers.json"
rm -f "$work/client.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/osc_doors/client.py" "$osc" "$web" "$password" "$work"
echo "osc on $osc, web on $web"
