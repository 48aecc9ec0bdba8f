#!/bin/bash
# For rtc_echo.js, in its network namespace: a capture of every UDP
# datagram on lo (where the program's and aiortc's addresses meet), and
# the aiortc peer (rtc_echo/aiortc_peer.py) that plays its rounds through
# WORK/rtc/. rtc_echo.check.sh stops the capture before it reads it.
#   rtc_echo.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stop_pid() {
    [ -f "$1" ] && kill -TERM "$(cat "$1")" 2>/dev/null
    rm -f "$1"
}
if [ "${1:-}" = stop ]; then
    stop_pid "$work/aiortc.pid"
    stop_pid "$work/capture.pid"
    exit 0
fi
mkdir -p "$work/rtc"
dumpcap -q -i lo -f udp -w "$work/rtc/wire.pcapng" </dev/null >"$work/capture.log" 2>&1 &
echo $! >"$work/capture.pid"
for _ in $(seq 50); do
    [ -s "$work/rtc/wire.pcapng" ] && break
    sleep 0.1
done
/usr/bin/python3 "$here/rtc_echo/aiortc_peer.py" "$work" </dev/null >"$work/aiortc.log" 2>&1 &
echo $! >"$work/aiortc.pid"
echo "aiortc peer and capture started"
