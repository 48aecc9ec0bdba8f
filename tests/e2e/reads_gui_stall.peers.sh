#!/bin/bash
# For reads_gui_stall.js: the program on two cores beside a CPU hog
# (busy_two_cores.sh), a caller asking its /api/kavren every 100 ms
# (api_poller.py: WORK/kavren-times.txt, the moments in
# WORK/kavren-marks.txt) and a control surface keeping one connection to
# its TCP API that asks XML and TALLY in turn as often (tcp_xml_poller.py:
# WORK/tcp-times.txt, WORK/tcp-marks.txt), each with the program's own time
# once the script wrote WORK/program-pid.txt. Ports and cores in
# WORK/test-peers.json.
#   reads_gui_stall.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
dir=$work/peers
if [ "${1:-start}" = stop ]; then
    for poller in kavren-poller tcp-poller; do
        [ -f "$dir/$poller.pid" ] && kill -KILL "$(cat "$dir/$poller.pid")" 2>/dev/null
        rm -f "$dir/$poller.pid"
    done
    bash "$here/busy_two_cores.sh" stop
    exit 0
fi
bash "$here/busy_two_cores.sh" start || exit 1
cores=$(sed 's/.*"cores": "\([^"]*\)".*/\1/' "$work/test-peers.json")
. "$here/free_port.sh"
http=$(free_port)
tcp=$(free_port)
echo "{\"http\": {\"port\": $http}, \"tcp\": {\"port\": $tcp}, \"cores\": \"$cores\"}" >"$work/test-peers.json"
python3 "$here/api_poller.py" "$http" "$work/kavren-times.txt" "$work/program-pid.txt" "$work/kavren-marks.txt" \
    /api/kavren </dev/null >/dev/null 2>&1 &
echo $! >"$dir/kavren-poller.pid"
python3 "$here/tcp_xml_poller.py" "$tcp" "$work/tcp-times.txt" "$work/program-pid.txt" "$work/tcp-marks.txt" \
    XML,TALLY </dev/null >/dev/null 2>&1 &
echo $! >"$dir/tcp-poller.pid"
echo "HTTP port $http, TCP port $tcp"
