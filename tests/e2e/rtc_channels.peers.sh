#!/bin/bash
# For rtc_channels.js, in its network namespace: the aiortc peer
# (rtc_channels/aiortc_channels.py) that offers its data channels through
# WORK/rtc/.
#   rtc_channels.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/aiortc.pid" ] && kill -TERM "$(cat "$work/aiortc.pid")" 2>/dev/null
    rm -f "$work/aiortc.pid"
    exit 0
fi
mkdir -p "$work/rtc"
/usr/bin/python3 "$here/rtc_channels/aiortc_channels.py" "$work" </dev/null >"$work/aiortc.log" 2>&1 &
echo $! >"$work/aiortc.pid"
echo "aiortc data-channel peer started"
