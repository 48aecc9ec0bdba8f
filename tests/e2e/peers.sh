#!/bin/bash
# Peer programs for end-to-end runs, on free loopback ports:
#   peers.sh start WORK NAME...   start the named peers (http rtmp srt proxy)
#   peers.sh stop WORK            stop every peer started for WORK
# Each peer keeps its files in WORK/peers/; the ports and addresses go to
# WORK/peers.json (read by scripts: kvn.readFile("peers.json")) and to
# WORK/peers.env (KVN_PEER_<NAME>_PORT and _URL lines, given to the program,
# the set-up and the check scripts). A peer that does not listen within 5 s on
# any of five ports fails the start (exit code 1), after stopping the others.
#   http   nginx serving WORK/www/, requests logged to peers/http.access.log
#   rtmp   nginx with its RTMP module; rtmp://127.0.0.1:PORT/live/<stream>,
#          each published stream recorded to peers/rtmp/<stream>.flv
#   srt    srt-live-transmit listening on srt://127.0.0.1:PORT, what it
#          receives written to peers/srt.ts
#   proxy  tinyproxy, an HTTP proxy for loopback clients, log peers/proxy.log
#   browser Debian's chromium driven by tests/browser/driver.js (puppeteer-core
#          from KVN_BROWSER_TOOLS/node_modules) through the scenario of the
#          script (tests/browser/<name>.js for the script KVN_E2E_SCRIPT);
#          its URL is where the program is to serve its web pages (a free
#          port of its own), its results go to WORK/browser/
set -u
command=${1:-}
work=${2:-}
[ -n "$command" ] && [ -n "$work" ] || { echo "usage: peers.sh start|stop WORK [NAME...]" >&2; exit 2; }
shift 2
dir=$work/peers
here=$(cd "$(dirname "$0")" && pwd)
pids=$dir/pids

stop_all() {
    [ -f "$pids" ] || return 0
    local pid
    while read -r pid; do
        kill -TERM "$pid" 2>/dev/null
    done <"$pids"
    local tries=0
    while read -r pid; do
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill -KILL "$pid" 2>/dev/null
    done <"$pids"
    rm -f "$pids"
}

# A port nothing on this machine listens on (TCP or UDP), from a random start.
free_port() {
    local used port
    used=$(ss -Htuln 2>/dev/null | awk '{print $5}' | sed 's/.*://' | sort -u)
    while :; do
        port=$((20000 + RANDOM % 40000))
        grep -qx "$port" <<<"$used" || { echo "$port"; return; }
    done
}

listening() { # protocol (t|u) port
    ss -H"$1"ln "sport = :$2" 2>/dev/null | grep -q .
}

# Starts "$@" in the background with its output in $log; waits for $proto/$port.
launch() {
    "$@" </dev/null >>"$log" 2>&1 &
    local pid=$!
    echo "$pid" >>"$pids"
    local i
    for i in $(seq 50); do
        listening "$proto" "$port" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    return 1
}

nginx_conf() { # name body
    cat >"$dir/$1.conf" <<EOF
$2
daemon off;
master_process off;
worker_processes 1;
pid $dir/$1.pid;
error_log $dir/$1.error.log warn;
events { worker_connections 64; }
EOF
}

start_http() {
    mkdir -p "$work/www" "$dir/http.tmp"
    nginx_conf http "http {
    access_log $dir/http.access.log;
    client_body_temp_path $dir/http.tmp;
    proxy_temp_path $dir/http.tmp;
    fastcgi_temp_path $dir/http.tmp;
    uwsgi_temp_path $dir/http.tmp;
    scgi_temp_path $dir/http.tmp;
    types { text/html html; image/png png; image/jpeg jpg; video/mp4 mp4; application/json json; }
    default_type application/octet-stream;
    server { listen 127.0.0.1:$port; root $work/www; }
}"
    launch nginx -p "$dir" -c "$dir/http.conf"
    url=http://127.0.0.1:$port/
}

start_rtmp() {
    mkdir -p "$dir/rtmp"
    nginx_conf rtmp "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
rtmp { server { listen 127.0.0.1:$port;
    application live { live on; record all; record_path $dir/rtmp; record_unique off; }
} }"
    launch nginx -p "$dir" -c "$dir/rtmp.conf"
    url=rtmp://127.0.0.1:$port/live
}

start_srt() {
    proto=u
    launch sh -c "exec srt-live-transmit -q 'srt://127.0.0.1:$port?mode=listener' file://con >'$dir/srt.ts'"
    url=srt://127.0.0.1:$port
}

start_proxy() {
    cat >"$dir/proxy.conf" <<EOF
Port $port
Listen 127.0.0.1
Allow 127.0.0.1
Timeout 60
MaxClients 16
LogFile "$dir/proxy.log"
LogLevel Info
PidFile "$dir/proxy.pid"
EOF
    launch tinyproxy -d -c "$dir/proxy.conf"
    url=http://127.0.0.1:$port
}

start_browser() {
    local scenario=$here/../browser/$(basename "${KVN_E2E_SCRIPT:-none}")
    local tools=${KVN_BROWSER_TOOLS:-}
    if [ ! -f "$scenario" ]; then
        echo "peers.sh: the browser peer has no scenario $scenario (from KVN_E2E_SCRIPT)" >>"$log"
        return 1
    fi
    if [ -z "$tools" ] || [ ! -d "$tools/node_modules/puppeteer-core" ]; then
        echo "peers.sh: no puppeteer-core in KVN_BROWSER_TOOLS=$tools (ctest e2e.browser_tools installs it)" >>"$log"
        return 1
    fi
    local web_port
    web_port=$(free_port)
    while [ "$web_port" = "$port" ]; do web_port=$(free_port); done
    launch env NODE_PATH="$tools/node_modules" node "$here/../browser/driver.js" "$port" \
        "http://127.0.0.1:$web_port/" "$scenario" "$work/browser"
    url=http://127.0.0.1:$web_port/
}

case "$command" in
stop)
    stop_all
    exit 0
    ;;
start) ;;
*)
    echo "peers.sh: unknown command $command" >&2
    exit 2
    ;;
esac

stop_all
mkdir -p "$dir"
: >"$work/peers.env"
json=""
for name in "$@"; do
    case "$name" in
    http | rtmp | srt | proxy | browser) ;;
    *)
        echo "peers.sh: unknown peer \"$name\" (http rtmp srt proxy browser)" >&2
        stop_all
        exit 1
        ;;
    esac
    log=$dir/$name.out
    started=""
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        proto=t
        url=""
        if "start_$name"; then
            started=yes
            break
        fi
    done
    if [ -z "$started" ]; then
        echo "peers.sh: $name did not start; its output:" >&2
        cat "$log" >&2
        stop_all
        exit 1
    fi
    upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
    printf 'KVN_PEER_%s_PORT=%s\nKVN_PEER_%s_URL=%s\n' "$upper" "$port" "$upper" "$url" >>"$work/peers.env"
    json="$json${json:+, }\"$name\": {\"port\": $port, \"url\": \"$url\"}"
    echo "peers.sh: $name on $url"
done
echo "{$json}" >"$work/peers.json"
