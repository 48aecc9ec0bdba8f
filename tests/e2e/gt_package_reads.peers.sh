#!/bin/bash
# For gt_package_reads.js: a free port for the program's HTTP server and the
# judge asking its /api/kavren (which the GUI thread writes) every 100 ms
# (api_poller.sh), with the program's own time once the script wrote
# WORK/program-pid.txt.
#   gt_package_reads.peers.sh start|stop        (in WORK)
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
KVN_API_POLL_PATH=/api/kavren api_poller_peers "${1:-}" "$(pwd)/program-pid.txt"
