#!/bin/bash
# For nested_caps.js: a free port for the program's HTTP server and the
# judge asking its /api every 100 ms (api_poller.sh), with the program's
# own time once the script wrote WORK/program-pid.txt.
#   nested_caps.peers.sh start|stop        (in WORK)
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
api_poller_peers "${1:-}" "$(pwd)/program-pid.txt"
