#!/bin/bash
# For page_own_servers.js: free ports for the program's web, TCP and OSC
# servers, in WORK/test-peers.json.
#   page_own_servers.peers.sh start|stop        (in WORK)
set -u
[ "${1:-}" = stop ] && exit 0
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
# Each port free_port gives is reserved: no two are the same.
web=$(free_port)
tcp=$(free_port)
osc=$(free_port)
echo "{\"web\": $web, \"tcp\": $tcp, \"osc\": $osc}" >test-peers.json
echo "web on $web, tcp on $tcp, osc on $osc"
