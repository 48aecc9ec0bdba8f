#!/bin/bash
# For stream_shared_lag.js: two servers of nginx's RTMP module on free
# ports, "steady" and "frozen"; the script has the second stopped (SIGSTOP:
# it reads nothing more, as a server that hangs) with WORK/freeze and
# answers with WORK/frozen. Their addresses in WORK/test-peers.json.
#   stream_shared_lag.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/switch.pid" ] && kill -KILL "$(cat "$dir/switch.pid")" 2>/dev/null
    for name in steady frozen; do
        [ -f "$dir/$name.pid" ] && { kill -CONT "$(cat "$dir/$name.pid")"; kill -KILL "$(cat "$dir/$name.pid")"; } 2>/dev/null
    done
    rm -f "$dir"/*.pid
    exit 0
fi
. "$here/free_port.sh"
read -r steady frozen <<<"$(free_ports 2)"
for name in steady frozen; do
    port=${!name}
    mkdir -p "$dir/$name"
    cat >"$dir/$name.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
rtmp { server { listen 127.0.0.1:$port; application live { live on; record all; record_path $dir/$name; } } }
daemon off;
master_process off;
worker_processes 1;
pid $dir/$name.nginx.pid;
error_log $dir/$name.error.log warn;
events { worker_connections 64; }
CONF
    nginx -p "$dir" -c "$dir/$name.conf" </dev/null >>"$dir/$name.log" 2>&1 &
    echo $! >"$dir/$name.pid"
    for _ in $(seq 1 100); do ss -Htln "sport = :$port" | grep -q . && break; sleep 0.05; done
    ss -Htln "sport = :$port" | grep -q . || { echo "no RTMP server $name" >&2; exit 1; }
done
(
    while [ ! -e "$work/freeze" ]; do sleep 0.05; done
    kill -STOP "$(cat "$dir/frozen.pid")" && echo frozen >"$work/frozen"
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/switch.pid"
echo "{\"steady\": \"rtmp://127.0.0.1:$steady/live\", \"frozen\": \"rtmp://127.0.0.1:$frozen/live\"}" >"$work/test-peers.json"
