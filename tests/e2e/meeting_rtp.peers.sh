#!/bin/bash
# For meeting_rtp.js (and meeting_rtp_no_rr.js): a free UDP port for the
# program's RTP listener, and the proxy (meeting_rtp/proxy.py) that starts
# FFmpeg's RTP senders once the script writes WORK/rtp/go and passes their
# packets on, lossy, to that port.
#   meeting_rtp.peers.sh start|stop [all|vp8]        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/proxy.pid" ] && kill -TERM "$(cat "$work/proxy.pid")" 2>/dev/null
    rm -f "$work/proxy.pid"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
mkdir -p "$work/rtp"
echo "{\"rtp\": {\"port\": $port}}" >"$work/test-peers.json"
/usr/bin/python3 "$here/meeting_rtp/proxy.py" "$work" "$port" "${2:-all}" </dev/null >"$work/proxy.log" 2>&1 &
echo $! >"$work/proxy.pid"
echo "the RTP proxy waits for the program on port $port"
