#!/bin/bash
# For call_webrtcbin.js, in its network namespace: GStreamer's webrtcbin as
# the guest (call_peers/webrtcbin_guest.py), reaching the program's call
# port at 10.77.0.1:8089.
#   call_webrtcbin.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/remote_priority.sh"
if [ "${1:-}" = stop ]; then
    [ -f guests.pid ] && kill -TERM "$(cat guests.pid)" 2>/dev/null
    rm -f guests.pid
    exit 0
fi
mkdir -p guests
GST_DEBUG=1 "${remote[@]}" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/call_peers/webrtcbin_guest.py" \
    "$(pwd)" 10.77.0.1 8089 </dev/null >guests.log 2>&1 &
echo $! >guests.pid
echo "webrtcbin guest started"
