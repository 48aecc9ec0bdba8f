#!/bin/bash
# For outside_calls.js: free ports for the program's OSC server and web
# server, and the controller outside_calls/client.py, which drives both
# from the namespace's peer addresses once the program answers and writes
# WORK/client.json. Ports in WORK/test-peers.json.
#   outside_calls.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/client.pid" ] && kill -TERM "$(cat "$work/client.pid")" 2>/dev/null
    rm -f "$work/client.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
osc=$(free_port)
web=$(free_port)
while [ "$web" = "$osc" ]; do web=$(free_port); done
password=s3cret-web
echo "{\"osc\": $osc, \"web\": $web, \"password\": \"$password\"}" >"$work/test-peers.json"
rm -f "$work/client.json"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/outside_calls/client.py" "$osc" "$web" "$password" \
    "$work/client.json" </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "osc on $osc, web on $web"
