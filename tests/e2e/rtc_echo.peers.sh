#!/bin/bash
# For rtc_echo.js, in its network namespace: a capture of every UDP
# datagram on lo (where the program's and aiortc's addresses meet), coturn
# on the peers' address (UDP and TCP 3478, long-term credentials; its
# address in WORK/rtc/turn.json, none when it is not installed), and the
# aiortc peer (rtc_echo/aiortc_peer.py) that plays its rounds through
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
    stop_pid "$work/turn.pid"
    exit 0
fi
mkdir -p "$work/rtc" "$work/turn"
if command -v turnserver >/dev/null; then
    # It relays on 127.0.0.1, an address of no peer's host candidate: a
    # permission for a relayed address then lets no host datagram through.
    turnserver -n --no-cli --no-tls --no-dtls -L 10.77.0.2 -E 127.0.0.1 --allow-loopback-peers \
        -p 3478 -a -u kvn:s3cret -r kavren \
        --pidfile "$work/turn/turn.pid" --userdb "$work/turn/turndb" --log-file "$work/turn/turn.log" \
        --no-stdout-log </dev/null >"$work/turn/out.log" 2>&1 &
    echo $! >"$work/turn.pid"
    for _ in $(seq 50); do
        ss -lun 2>/dev/null | grep -q "10.77.0.2:3478" && break
        sleep 0.1
    done
    echo '{"host": "10.77.0.2", "port": 3478, "username": "kvn", "credential": "s3cret"}' >"$work/rtc/turn.json"
fi
dumpcap -q -i lo -f udp -w "$work/rtc/wire.pcapng" </dev/null >"$work/capture.log" 2>&1 &
echo $! >"$work/capture.pid"
for _ in $(seq 50); do
    [ -s "$work/rtc/wire.pcapng" ] && break
    sleep 0.1
done
/usr/bin/python3 "$here/rtc_echo/aiortc_peer.py" "$work" </dev/null >"$work/aiortc.log" 2>&1 &
echo $! >"$work/aiortc.pid"
echo "aiortc peer and capture started"
