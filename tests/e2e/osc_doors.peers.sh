#!/bin/bash
# For osc_doors.js: free ports for the program's OSC and web servers and
# the controller osc_doors/client.py, which sends from the namespace's peer
# addresses once the program answers and writes WORK/client.json. Ports in
# WORK/test-peers.json.
#   osc_doors.peers.sh start|stop        (in WORK)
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
password=s3cret-osc
echo "{\"osc\": $osc, \"web\": $web, \"password\": \"$password\"}" >"$work/test-peers.json"
rm -f "$work/client.json"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/osc_doors/client.py" "$osc" "$web" "$password" "$work" \
    </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "osc on $osc, web on $web"
