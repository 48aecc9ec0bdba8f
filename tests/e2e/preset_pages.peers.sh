#!/bin/bash
# For preset_pages.js: the listener a page would post the user's files to
# (preset_pages/listener.py), its port in WORK/test-peers.json and every
# request it got in WORK/listener.log.
#   preset_pages.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/listener.pid" ] && kill -TERM "$(cat "$work/listener.pid")" 2>/dev/null
    rm -f "$work/listener.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
listener=$(free_port)
echo "{\"listener\": $listener}" >"$work/test-peers.json"
: >"$work/listener.log"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/preset_pages/listener.py" "$listener" "$work/listener.log" \
    </dev/null >"$work/listener.out" 2>&1 &
echo $! >"$work/listener.pid"
echo "listener on $listener"
