#!/bin/bash
# For outside_calls.js: free ports for the program's OSC server and web
# server, and the controller outside_calls/client.py, which drives both
# from the namespace's peer addresses once the program answers and writes
# WORK/client.json. Ports in WORK/test-peers.json.
#   outside_calls.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r osc web <<<"$(free_ports 2)"
password=s3cret-web
echo "{\"osc\": $osc, \"web\": $web, \"password\": \"$password\"}" >"$work/test-peers.json"
rm -f "$work/client.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/outside_calls/client.py" "$osc" "$web" "$password" \
    "$work/client.json"
echo "osc on $osc, web on $web"
