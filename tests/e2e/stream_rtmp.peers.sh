#!/bin/bash
# The RTMP server of stream_rtmp.js, which the script takes down and brings
# back: nginx with its RTMP module on a free loopback port, every publish
# recorded to peers/rtmp/<stream>-<time>.flv. A watcher acts on files the
# script makes in WORK: rtmp-kill.png kills nginx, rtmp-restart.png starts it
# again on the same port, rtmp-freeze.png stops it (SIGSTOP), rtmp-thaw.png
# lets it go on. The port and address go to WORK/test-peers.json.
#   stream_rtmp.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir/rtmp"

stop_all() {
    for file in "$dir"/watcher.pid "$dir"/nginx.pid; do
        [ -f "$file" ] || continue
        pid=$(cat "$file")
        kill -CONT "$pid" 2>/dev/null
        kill -KILL "$pid" 2>/dev/null
        rm -f "$file"
    done
}

if [ "${1:-}" = stop ]; then
    stop_all
    exit 0
fi

. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)

cat >"$dir/rtmp.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
rtmp { server { listen 127.0.0.1:$port;
    application live { live on; record all; record_path $dir/rtmp; record_unique on; }
} }
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.ownpid;
error_log $dir/rtmp.error.log warn;
events { worker_connections 64; }
CONF

start_nginx() {
    nginx -p "$dir" -c "$dir/rtmp.conf" </dev/null >>"$dir/rtmp.out" 2>&1 &
    echo $! >"$dir/nginx.pid"
    for i in $(seq 50); do
        ss -Htln "sport = :$port" | grep -q . && return 0
        sleep 0.1
    done
    return 1
}

start_nginx || { cat "$dir/rtmp.out"; exit 1; }
echo "{\"rtmp\": {\"port\": $port, \"url\": \"rtmp://127.0.0.1:$port/live\"}}" >"$work/test-peers.json"

# The watcher: each marker acts once.
(
    done_kill= done_restart= done_freeze= done_thaw=
    while :; do
        if [ -z "$done_kill" ] && [ -e "$work/rtmp-kill.png" ]; then
            kill -KILL "$(cat "$dir/nginx.pid")"; done_kill=1
            echo "$(date +%s%3N) killed" >>"$dir/events"
        fi
        if [ -z "$done_restart" ] && [ -e "$work/rtmp-restart.png" ]; then
            start_nginx; done_restart=1
            echo "$(date +%s%3N) restarted" >>"$dir/events"
        fi
        if [ -z "$done_freeze" ] && [ -e "$work/rtmp-freeze.png" ]; then
            kill -STOP "$(cat "$dir/nginx.pid")"; done_freeze=1
            echo "$(date +%s%3N) frozen" >>"$dir/events"
        fi
        if [ -z "$done_thaw" ] && [ -e "$work/rtmp-thaw.png" ]; then
            kill -CONT "$(cat "$dir/nginx.pid")"; done_thaw=1
            echo "$(date +%s%3N) thawed" >>"$dir/events"
        fi
        sleep 0.05
    done
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/watcher.pid"
echo "rtmp on rtmp://127.0.0.1:$port/live"
