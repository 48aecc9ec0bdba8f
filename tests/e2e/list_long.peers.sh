#!/bin/bash
# For list_long.js: free ports for the program's HTTP server and TCP API,
# the judge that asks its /api every 100 ms (WORK/api-times.txt) and a
# control surface that asks the TCP API's XML as often
# (WORK/tcp-times.txt, tcp_xml_poller.py), each with the program's own
# time once the script has written WORK/program-pid.txt.
#   list_long.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/api_poller.sh"
work=$(pwd)
if [ "${1:-start}" = stop ]; then
    api_poller_peers stop
    [ -f "$work/peers/tcp-poller.pid" ] && kill -KILL "$(cat "$work/peers/tcp-poller.pid")" 2>/dev/null
    rm -f "$work/peers/tcp-poller.pid"
    exit 0
fi
api_poller_peers start "$work/program-pid.txt"
http=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["http"]["port"])' "$work/test-peers.json")
. "$here/free_port.sh"
tcp=$(free_port)
echo "{\"http\": {\"port\": $http}, \"tcp\": {\"port\": $tcp}}" >"$work/test-peers.json"
python3 "$here/tcp_xml_poller.py" "$tcp" "$work/tcp-times.txt" "$work/program-pid.txt" </dev/null >/dev/null 2>&1 &
echo $! >"$work/peers/tcp-poller.pid"
echo "TCP port $tcp"
