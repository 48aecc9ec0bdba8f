#!/bin/bash
# For osc_settings.js: a free UDP port for the OSC server, another held by a
# socket of its own (no address reuse) so that binding it fails, and a
# watcher that writes listening.txt once `ss -uln` shows the free port and
# then, once the script has sent /go to oscdump, sends /kvn/ping with
# oscsend every 200 ms (traffic for the OSC Monitor), and oscdump on a third port recording dump.txt for the
# monitor's Send line. Ports in WORK/test-peers.json.
#   osc_settings.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    for f in taken.pid watch.pid dump.pid; do
        [ -f "$work/$f" ] && kill -TERM -- "-$(cat "$work/$f")" "$(cat "$work/$f")" 2>/dev/null
        rm -f "$work/$f"
    done
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)
taken=$(free_port)
while [ "$taken" = "$port" ]; do taken=$(free_port); done
dump=$(free_port)
while [ "$dump" = "$port" ] || [ "$dump" = "$taken" ]; do dump=$(free_port); done
rm -f "$work/listening.txt" "$work/dump.txt"
oscdump -L "$dump" >"$work/dump.txt" 2>"$work/dump.err" </dev/null &
echo $! >"$work/dump.pid"
/usr/bin/python3 -c "
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('0.0.0.0', $taken))
time.sleep(600)" </dev/null >/dev/null 2>&1 &
echo $! >"$work/taken.pid"
setsid bash -c "until ss -Huln 'sport = :$port' | grep -q .; do sleep 0.1; done
    ss -Huln 'sport = :$port' >'$work/listening.txt'
    until grep -q /go '$work/dump.txt'; do sleep 0.1; done
    while :; do oscsend 127.0.0.1 $port /kvn/ping; sleep 0.2; done" </dev/null >/dev/null 2>&1 &
echo $! >"$work/watch.pid"
echo "{\"port\": $port, \"taken\": $taken, \"dump\": $dump}" >"$work/test-peers.json"
echo "osc on $port, $taken held"
