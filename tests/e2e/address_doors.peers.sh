#!/bin/bash
# For address_doors.js: free ports for the program's web and TCP servers and
# the LAN client of address_doors/client.py, which asks once the program
# answers and writes WORK/client.json. Ports in WORK/test-peers.json.
#   address_doors.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/client.pid" ] && kill -TERM "$(cat "$work/client.pid")" 2>/dev/null
    rm -f "$work/client.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
web=$(free_port)
tcp=$(free_port)
while [ "$tcp" = "$web" ]; do tcp=$(free_port); done
echo "{\"web\": $web, \"tcp\": $tcp}" >"$work/test-peers.json"
rm -f "$work/client.json"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/address_doors/client.py" "$web" "$tcp" "$work" \
    </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "web on $web, tcp on $tcp"
