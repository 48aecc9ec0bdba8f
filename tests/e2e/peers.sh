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
#   proxyauth  tinyproxy asking for Basic authentication (user "kvn", password
#          "s3cret"), log peers/proxyauth.log; beside it nginx serves WORK/www/
#          on the machine's first non-loopback address (browsers never proxy
#          loopback), its address in peers/proxyauth.site, requests logged to
#          peers/site.access.log
#   udpts  ffmpeg sending red and a 1 kHz tone (0.1 peak) as MPEG-TS to
#          udp://127.0.0.1:PORT at its own pace; it stops while
#          WORK/udpts-pause.png exists and WORK/udpts-resume.png does not
#          (scripts make both with kvn.hook("snapshotPng")); each start
#          writes the time in ms to peers/udpts.started
#   srtrelay  srt-live-transmit calling srt://127.0.0.1:PORT (latency
#          120 ms) with a looped TS file of red and the tone; the program
#          listens there
#   srtsecret  srt-live-transmit listening on srt://127.0.0.1:PORT with the
#          passphrase "kavren-secret-1", sending the same TS to a caller
#   hls    ffmpeg writing a live HLS playlist of red and the tone to
#          WORK/www/hls/index.m3u8 (1 s segments), for the http peer to serve
#   browser Debian's chromium driven by tests/browser/driver.js (puppeteer-core
#          from KVN_BROWSER_TOOLS/node_modules) through the scenario of the
#          script (tests/browser/<name>.js for the script KVN_E2E_SCRIPT);
#          its URL is where the program is to serve its web pages (a free
#          port of its own), its results go to WORK/browser/
#   display a private X display (Xvfb, 1920x1080 or KVN_DISPLAY_SIZE); the
#          program, the set-up and the check run on it (DISPLAY in
#          peers.env); its number is the port, ":N" the URL
#   desktop the same display with the openbox window manager
set -u
command=${1:-}
work=${2:-}
[ -n "$command" ] && [ -n "$work" ] || { echo "usage: peers.sh start|stop WORK [NAME...]" >&2; exit 2; }
shift 2
dir=$work/peers
here=$(cd "$(dirname "$0")" && pwd)
pids=$dir/pids

stop_all() {
    rm -f "$dir"/guard.*
    [ -f "$pids" ] || return 0
    local pid
    while read -r pid; do
        kill -TERM -- "-$pid" 2>/dev/null # the group of a looping peer
        kill -TERM "$pid" 2>/dev/null
    done <"$pids"
    local tries=0
    while read -r pid; do
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill -KILL -- "-$pid" 2>/dev/null
        kill -KILL "$pid" 2>/dev/null
    done <"$pids"
    rm -f "$pids"
}

. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"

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

# Starts a peer that listens on nothing (a sender, a caller) in a process
# group of its own; up when it still runs after a moment, or when $ready
# (a file) appears within 10 s.
launch_group() {
    setsid "$@" </dev/null >>"$log" 2>&1 &
    local pid=$!
    echo "$pid" >>"$pids"
    local i
    for i in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 1
        if [ -z "${ready:-}" ]; then
            [ "$i" -ge 5 ] && return 0
        elif [ -e "$ready" ]; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Red with a 1 kHz tone at 0.1 peak, 25 fps, as a live MPEG-TS encoding.
red_tone_ts() { # output options...
    echo "ffmpeg -nostdin -hide_banner -loglevel error -re -f lavfi -i color=red:s=640x360:r=25" \
        "-f lavfi -i 'aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000'" \
        "-c:v libx264 -preset ultrafast -tune zerolatency -g 10 -pix_fmt yuv420p -c:a aac -b:a 128k $*"
}

# A 10 s TS file of red and the tone, made once per run.
relay_file() {
    [ -s "$dir/relay.ts" ] || ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=red:s=640x360:r=25:d=10 \
        -f lavfi -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=10" \
        -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 128k -f mpegts "$dir/relay.ts"
}
looped_relay() {
    echo "ffmpeg -nostdin -hide_banner -loglevel error -re -stream_loop -1 -i '$dir/relay.ts' -c copy -f mpegts -"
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

start_proxyauth() {
    local lan site_port proxy_port=$port
    lan=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -m1 -E '^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$')
    [ -n "$lan" ] || { echo "no non-loopback IPv4 address" >>"$log"; return 1; }
    site_port=$(free_port)
    mkdir -p "$work/www" "$dir/site.tmp"
    nginx_conf site "http {
    access_log $dir/site.access.log;
    client_body_temp_path $dir/site.tmp;
    proxy_temp_path $dir/site.tmp;
    fastcgi_temp_path $dir/site.tmp;
    uwsgi_temp_path $dir/site.tmp;
    scgi_temp_path $dir/site.tmp;
    types { text/html html; }
    default_type application/octet-stream;
    server { listen $lan:$site_port; root $work/www; }
}"
    port=$site_port
    launch nginx -p "$dir" -c "$dir/site.conf" || return 1
    port=$proxy_port
    cat >"$dir/proxyauth.conf" <<EOF
Port $port
Listen 127.0.0.1
Allow 127.0.0.1
BasicAuth kvn s3cret
Timeout 60
MaxClients 16
LogFile "$dir/proxyauth.log"
LogLevel Info
PidFile "$dir/proxyauth.pid"
EOF
    launch tinyproxy -d -c "$dir/proxyauth.conf" || return 1
    echo "http://$lan:$site_port/" >"$dir/proxyauth.site"
    url=http://127.0.0.1:$port
}

start_udpts() {
    local pause=$work/udpts-pause.png resume=$work/udpts-resume.png
    launch_group bash -c "
        while :; do
            if [ -e '$pause' ] && [ ! -e '$resume' ]; then sleep 0.05; continue; fi
            date +%s%3N >'$dir/udpts.started'
            $(red_tone_ts -f mpegts "'udp://127.0.0.1:$port?pkt_size=1316'") &
            sender=\$!
            while kill -0 \$sender 2>/dev/null; do
                if [ -e '$pause' ] && [ ! -e '$resume' ]; then kill \$sender; wait \$sender; break; fi
                sleep 0.05
            done
        done"
    url=udp://127.0.0.1:$port
}

start_srtrelay() {
    relay_file || return 1
    launch_group bash -c "
        while :; do
            $(looped_relay) | srt-live-transmit -q file://con 'srt://127.0.0.1:$port?mode=caller&latency=120'
            sleep 0.3
        done"
    url=srt://127.0.0.1:$port
}

start_srtsecret() {
    relay_file || return 1
    url=srt://127.0.0.1:$port
    launch_group bash -c "
        while :; do
            $(looped_relay) | srt-live-transmit -q file://con 'srt://127.0.0.1:$port?mode=listener&latency=120&passphrase=kavren-secret-1'
            sleep 0.3
        done" || return 1
    local i
    for i in $(seq 50); do
        listening u "$port" && return 0
        sleep 0.1
    done
    return 1
}

start_hls() {
    mkdir -p "$work/www/hls"
    ready=$work/www/hls/index.m3u8
    launch_group bash -c "$(red_tone_ts -f hls -hls_time 1 -hls_list_size 6 -hls_flags delete_segments \
        "'$work/www/hls/index.m3u8'")"
    url=hls/index.m3u8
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
    # Chromium does not start under libfaketime: the browser keeps the real
    # clock whatever a script fakes for the program.
    launch env -u LD_PRELOAD NODE_PATH="$tools/node_modules" node "$here/../browser/driver.js" "$port" \
        "http://127.0.0.1:$web_port/" "$scenario" "$work/browser"
    url=http://127.0.0.1:$web_port/
}

# An X server of its own (Xvfb, KVN_DISPLAY_SIZE or 1920x1080); its number
# in $number. -displayfd lets the server pick a free number itself, so
# parallel runs never race for one. It stands for the machine's display
# server, which the program waits on for every paint (the shared-memory
# picture's round trip) and every widget it shows: ten nice levels up, as
# the other peers that are not the program (remote_priority.sh), so that
# its wait for a processor on a loaded machine is not judged as the
# program's.
start_xvfb() {
    local i
    number=""
    : >"$dir/$name.display"
    . "$here/remote_priority.sh"
    setsid "${remote[@]}" Xvfb -displayfd 3 -screen 0 "${KVN_DISPLAY_SIZE:-1920x1080}x24" -nolisten tcp -noreset 3>"$dir/$name.display" \
        </dev/null >>"$log" 2>&1 &
    echo "$!" >>"$pids"
    for i in $(seq 100); do
        number=$(tr -dc 0-9 <"$dir/$name.display")
        [ -n "$number" ] && break
        sleep 0.1
    done
    [ -n "$number" ] || return 1
    port=$number
    url=:$number
    echo "DISPLAY=:$number" >>"$work/peers.env"
}

start_display() {
    start_xvfb
}

start_desktop() {
    local i
    start_xvfb || return 1
    DISPLAY=:$number setsid openbox --sm-disable </dev/null >>"$log" 2>&1 &
    echo "$!" >>"$pids"
    # A ceiling, not a wait: beside foreign load openbox has taken seconds.
    for i in $(seq 300); do
        DISPLAY=:$number xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
}

# The peers outlive this script; should the run that started them end
# without stopping them (ctest's time-out kills it), this watcher does. Its
# token goes with every stop, so a watcher never outlives its own peers.
guard_peers() {
    local runner=$PPID token=$dir/guard.$$
    : >"$token"
    setsid bash -c '
        while [ -f "$2" ] && kill -0 "$1" 2>/dev/null; do sleep 1; done
        [ -f "$2" ] || exit 0
        while read -r pid; do
            kill -KILL -- "-$pid" 2>/dev/null
            kill -KILL "$pid" 2>/dev/null
        done <"$3"
        rm -f "$2" "$3"' guard "$runner" "$token" "$pids" </dev/null >/dev/null 2>&1 &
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
: >"$pids"
guard_peers
json=""
for name in "$@"; do
    case "$name" in
    http | rtmp | srt | proxy | proxyauth | browser) ;;
    udpts | srtrelay | srtsecret | hls) ;;
    desktop | display) ;;
    *)
        echo "peers.sh: unknown peer \"$name\" (http rtmp srt proxy proxyauth browser udpts srtrelay srtsecret hls desktop display)" >&2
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
        ready=""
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
