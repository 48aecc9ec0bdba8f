#!/bin/bash
# For web_lan_rule.js, inside the run's network namespace: a free port for
# the program's web server, then, once it answers, one curl from the peers'
# address outside every LAN (203.0.113.7) and one from the LAN peer
# (10.77.0.2), each to the program's address; their status codes, headers
# and bodies go to WORK/outside.* and WORK/lan.*, then WORK/callers-done.
#   web_lan_rule.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/client.pid" ] && kill -TERM "$(cat "$work/client.pid")" 2>/dev/null
    rm -f "$work/client.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
web=$(free_port)
echo "{\"web\": $web}" >"$work/test-peers.json"
rm -f "$work/callers-done"
(
    ask() {  # <name> <source address>
        curl -s -m 10 --interface "$2" -D "$work/$1.head" -o "$work/$1.body" -w '%{http_code}' \
            "http://10.77.0.1:$web/api?Function=SetInputName&Input=1&Value=renamed" >"$work/$1.code"
    }
    for _ in $(seq 600); do
        [ "$(curl -s -o /dev/null -w '%{http_code}' -m 2 --interface 10.77.0.2 "http://10.77.0.1:$web/")" != 000 ] && break
        sleep 0.1
    done
    ask outside 203.0.113.7
    ask lan 10.77.0.2
    touch "$work/callers-done"
) </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "web on $web"
