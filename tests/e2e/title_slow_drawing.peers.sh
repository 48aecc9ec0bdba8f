#!/bin/bash
# For title_slow_drawing.js: a free port for the program's HTTP server and
# the judge asking its /api/kavren every 100 ms (api_poller.sh), with the
# program's own time once the script wrote WORK/program-pid.txt.
#   title_slow_drawing.peers.sh start|stop        (in WORK)
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
KVN_API_POLL_PATH=/api/kavren api_poller_peers "${1:-}" "$(pwd)/program-pid.txt"
