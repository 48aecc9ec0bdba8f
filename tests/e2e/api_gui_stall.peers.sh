#!/bin/bash
# For api_gui_stall.js: the program on two cores beside a CPU hog, and the
# judge asking its /api every 100 ms (api_poller.sh's
# busy_api_poller_peers), which also writes WORK/api-marks.txt: when each
# answer was asked and given and the first input's name it showed.
#   api_gui_stall.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
busy_api_poller_peers "${1:-start}" "$(pwd)/api-marks.txt"
