#!/bin/bash
# For bounded_readers.js: a free port for the program's HTTP server and the
# judge asking its /api every 100 ms (api_poller.sh), with the program's
# own time once the script wrote WORK/program-pid.txt.
#   bounded_readers.peers.sh start|stop        (in WORK)
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
api_poller_peers "${1:-}" "$(pwd)/program-pid.txt"
