#!/bin/bash
# For call_callee.js: two self-signed certificates made for the run
# (WORK/callee-a.pem, callee-b.pem, key and certificate in one file) and
# the stand-in callee call_callee/callee.py on the LAN peer's address at a
# free port; the port and both SHA-256 fingerprints in WORK/test-peers.json.
#   call_callee.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/callee.pid" ] && kill -TERM "$(cat "$work/callee.pid")" 2>/dev/null
    rm -f "$work/callee.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)
fingerprint() { openssl x509 -in "$1" -noout -fingerprint -sha256 | sed 's/.*=//; s/://g' | tr 'A-F' 'a-f'; }
for which in a b; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kavren Call/O=Kavren" \
        -addext "subjectAltName=IP:10.77.0.2" -keyout "$work/callee-$which.key" -out "$work/callee-$which.crt" \
        2>/dev/null || { echo "no certificate $which"; exit 1; }
    cat "$work/callee-$which.key" "$work/callee-$which.crt" >"$work/callee-$which.pem"
done
printf '{"port": %d, "a": "%s", "b": "%s"}\n' "$port" "$(fingerprint "$work/callee-a.crt")" \
    "$(fingerprint "$work/callee-b.crt")" >"$work/test-peers.json"
rm -f "$work/callee.jsonl" "$work/callee-ready" "$work/callee-use-b"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/call_callee/callee.py" 10.77.0.2 "$port" "$work" \
    </dev/null >"$work/callee.log" 2>&1 &
echo $! >"$work/callee.pid"
for _ in $(seq 100); do
    [ -f "$work/callee-ready" ] && break
    sleep 0.05
done
[ -f "$work/callee-ready" ] || { echo "the callee did not start"; cat "$work/callee.log"; exit 1; }
echo "callee on 10.77.0.2:$port"
