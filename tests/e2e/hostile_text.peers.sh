#!/bin/bash
# For hostile_text.js: free ports for the program's web, TCP and OSC
# servers (WORK/test-peers.json) and the outside controller
# hostile_text/client.py, which works through the phases the script starts.
#   hostile_text.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r web tcp osc <<<"$(free_ports 3)"
echo "{\"web\": $web, \"tcp\": $tcp, \"osc\": $osc}" >"$work/test-peers.json"
rm -f "$work"/go-* "$work"/*.json.part
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/hostile_text/client.py" "$web" "$tcp" "$osc" "$work"
echo "web on $web, tcp on $tcp, osc on $osc"
