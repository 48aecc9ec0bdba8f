#!/bin/bash
# For meeting_secrets.js: a free port for the web server and a client on
# loopback (meeting_secrets/routes.py) that reads the state documents once
# the script asks. The port in WORK/test-peers.json.
#   meeting_secrets.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/routes.pid" ] && kill -TERM "$(cat "$work/routes.pid")" 2>/dev/null
    rm -f "$work/routes.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
web=$(free_port)
echo "{\"web\": $web}" >"$work/test-peers.json"
rm -rf "$work/routes" "$work/routes.ready" "$work/routes.done"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/meeting_secrets/routes.py" "$web" "$work" \
    </dev/null >"$work/routes.log" 2>&1 &
echo $! >"$work/routes.pid"
echo "web on $web"
