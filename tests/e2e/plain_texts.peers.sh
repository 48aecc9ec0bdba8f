#!/bin/bash
# For plain_texts.js, in its network namespace: the controller on the LAN
# (lan_tcp_caller.sh), the aiortc guests of the call server (10.77.0.1:8089)
# and the judge beside the program (plain_texts_watch.py): the FIFO that
# hostile names point at, whose every reader it counts, and the program's
# memory.
#   plain_texts.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/lan_tcp_caller.sh"
. "$here/call_peers/guests.sh"
if [ "${1:-}" = stop ]; then
    lan_tcp_caller_peer stop
    guests_stop "$(pwd)"
    [ -f watch.pid ] && kill -TERM "$(cat watch.pid)" 2>/dev/null
    rm -f watch.pid
    exit 0
fi
mkfifo names.fifo
/usr/bin/python3 "$here/plain_texts_watch.py" "$(pwd)" </dev/null >watch.log 2>&1 &
echo $! >watch.pid
lan_tcp_caller_peer start
guests_start "$(pwd)" 10.77.0.1 8089
echo "the FIFO's judge, the LAN caller and the aiortc guests started"
