#!/bin/bash
# For list_long.js: a free port for the program's HTTP server and the judge
# that asks its /api every 100 ms (WORK/api-times.txt, with the program's
# own time once the script has written WORK/program-pid.txt).
#   list_long.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
api_poller_peers "${1:-start}" "$(pwd)/program-pid.txt"
