#!/bin/bash
# For call_client.js, in its network namespace: coturn on 10.77.0.2:3478
# (user kvn, s3cret), whose TURN entry the stand-in relay
# (call_relay/relay.py, 127.0.0.1:8090) hands out at "/api/ice", and
# Kavren A, a second program with a data folder of its own (call port
# 8091, the relay on), running call_client/host_a.js.
#   call_client.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(dirname "${BASH_SOURCE[0]}")
stop_pid() {
    [ -f "$work/$1.pid" ] && kill -TERM "$(cat "$work/$1.pid")" 2>/dev/null
    rm -f "$work/$1.pid"
}
if [ "${1:-}" = stop ]; then
    touch "$work/a/quit"
    for _ in $(seq 100); do
        [ -f "$work/a.pid" ] && kill -0 "$(cat "$work/a.pid")" 2>/dev/null || break
        sleep 0.05
    done
    stop_pid a
    stop_pid relay
    stop_pid turn
    exit 0
fi
kavren=${KAVREN:-$work/../../../app/kavren}
mkdir -p "$work/a" "$work/a-data"
/usr/bin/python3 - "$here/settings.json" "$work/a-data/settings.json" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings.setdefault("web", {}).update({"callPort": 8091, "callCloud": True, "callServer": "http://127.0.0.1:8090"})
json.dump(settings, open(sys.argv[2], "w"))
PY
mkdir -p "$work/relay" "$work/turn"
if command -v turnserver >/dev/null; then
    turnserver -n -v --simple-log --no-cli --no-tls --no-dtls -L 10.77.0.2 -E 10.77.0.2 -p 3478 -a -u kvn:s3cret -r kavren \
        --pidfile "$work/turn/turn.pid" --userdb "$work/turn/turndb" --log-file "$work/turn/turn.log" \
        --no-stdout-log </dev/null >"$work/turn/out.log" 2>&1 &
    echo $! >"$work/turn.pid"
    for _ in $(seq 50); do
        ss -lun 2>/dev/null | grep -q "10.77.0.2:3478" && break
        sleep 0.1
    done
    echo '{"status": 200, "body": {"ok": true, "iceServers": [{"urls": ["turn:10.77.0.2:3478?transport=udp"],
          "username": "kvn", "credential": "s3cret"}]}}' >"$work/relay/ice.json"
fi
/usr/bin/python3 "$here/call_relay/relay.py" "$work" 8090 </dev/null >"$work/relay.log" 2>&1 &
echo $! >"$work/relay.pid"
"$kavren" --user-data "$work/a-data" --eval "$here/call_client/host_a.js" --eval-wait 0 </dev/null \
    >"$work/a.log" 2>&1 &
echo $! >"$work/a.pid"
echo "relay on 8090, Kavren A starting on 8091"
