#!/bin/bash
# For ptz.js: the loopback cameras of ptz_cameras.py (raw VISCA over UDP,
# two VISCA over IP cameras, a Panasonic HTTP stub; what each receives in
# WORK/cam-<name>.log), a free port for the program's HTTP server and curl
# as its client (curl_client.sh): WORK/req-<n>-<query>.png asks for
# /api/?<query> with "+" for "&" and "," for "=", WORK/resp-<n>.txt holds
# the status, then the body. Ports in WORK/test-peers.json.
#   ptz.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    [ -f cams.pid ] && kill "$(cat cams.pid)" 2>/dev/null
    rm -f cams.pid
    exit 0
fi
. "$here/free_port.sh"
web=$(free_port)
raw=$(free_port)
ip1=$(free_port)
ip2=$(free_port)
panasonic=$(free_port)
rm -f cam-*.log cams-ready
python3 "$here/ptz_cameras.py" "$(pwd)" raw="$raw" ip1="$ip1" ip2="$ip2" "$panasonic" >cams.out 2>&1 &
echo $! >cams.pid
for _ in $(seq 100); do
    [ -f cams-ready ] && break
    sleep 0.05
done
echo "{\"http\": {\"port\": $web}, \"raw\": $raw, \"ip1\": $ip1, \"ip2\": $ip2, \"panasonic\": $panasonic}" \
    >"$(pwd)/test-peers.json"
fetch_api() {
    local query status
    query=$(printf '%s' "$1" | tr '+,' '&=')
    status=$(curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$web/api/?$query") || return
    { echo "$status"; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" fetch_api txt
