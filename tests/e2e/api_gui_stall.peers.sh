#!/bin/bash
# For api_gui_stall.js: the program on two cores beside a CPU hog of one
# busy thread on each from WORK/load-start on (busy_two_cores.sh), and the
# judge asking its /api every 100 ms (api_poller.sh: WORK/api-times.txt,
# with the program's own time once the script wrote WORK/program-pid.txt,
# and WORK/api-marks.txt, when each answer was asked and given and the
# first input's name it showed). Port and cores in WORK/test-peers.json.
#   api_gui_stall.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
dir=$work/peers
. "$here/api_poller.sh"
if [ "${1:-}" = stop ]; then
    api_poller_peers stop
    exec bash "$here/busy_two_cores.sh" stop
fi
bash "$here/busy_two_cores.sh" start || exit 1
cores=$(sed 's/.*"cores": "\([^"]*\)".*/\1/' "$work/test-peers.json")
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}, \"cores\": \"$cores\"}" >"$work/test-peers.json"
start_api_poller "$port" "$work/api-times.txt" "$work/program-pid.txt" "$work/api-marks.txt"
echo "HTTP port $port"
