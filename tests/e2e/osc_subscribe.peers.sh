#!/bin/bash
# For osc_subscribe.js: two oscdump (liblo-tools) subscribers on free UDP
# ports, a free port for the program's OSC server, all in
# WORK/test-peers.json. oscsend subscribes the first (dump-a.txt) once the
# server listens; the second (dump-b.txt) once the first has heard
# "/kvn/active i 2", which the script causes after switching reply-to-sender
# on.
#   osc_subscribe.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    for f in dump-a.pid dump-b.pid driver.pid; do
        [ -f "$work/$f" ] && kill -TERM "$(cat "$work/$f")" 2>/dev/null
        rm -f "$work/$f"
    done
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
osc=$(free_port)
a=$(free_port)
while [ "$a" = "$osc" ]; do a=$(free_port); done
b=$(free_port)
while [ "$b" = "$osc" ] || [ "$b" = "$a" ]; do b=$(free_port); done
echo "{\"osc\": $osc, \"a\": $a, \"b\": $b}" >"$work/test-peers.json"
rm -f "$work"/dump-*.txt
for name in a b; do
    port=${!name}
    oscdump -L "$port" >"$work/dump-$name.txt" 2>"$work/dump-$name.err" </dev/null &
    echo $! >"$work/dump-$name.pid"
done
(
    for _ in $(seq 900); do ss -Hlun "sport = :$osc" | grep -q . && break; sleep 0.1; done
    oscsend 127.0.0.1 "$osc" /kvn/subscribe i "$a"
    for _ in $(seq 900); do grep -Eq '(^| )/kvn/active i 2$' "$work/dump-a.txt" && break; sleep 0.1; done
    oscsend 127.0.0.1 "$osc" /kvn/subscribe i "$b"
) </dev/null >"$work/driver.log" 2>&1 &
echo $! >"$work/driver.pid"
echo "osc on $osc, oscdump on $a and $b"
