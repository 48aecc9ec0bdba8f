#!/bin/bash
# For zoom_stall.js: a free port for the program's HTTP server, a judge that
# asks its /api every 100 ms from the first answer on (api_poller.sh,
# WORK/api-times.txt), and a client outside the program (curl_client.sh)
# for the script's requests WORK/req-<n>-<name>.png:
#   alive_<pid>   "yes" while that process runs, else "no"
#   stop_poller   ends the judge's asking ("stopped"): the program's own
#                 end is not what it judges
# Port in WORK/test-peers.json.
#   zoom_stall.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
work=$(pwd)
dir=$work/peers
. "$here/curl_client.sh"
stop_poller() {
    [ -f "$dir/poller.pid" ] && kill -KILL "$(cat "$dir/poller.pid")" 2>/dev/null
    rm -f "$dir/poller.pid"
}
if [ "${1:-}" = stop ]; then
    stop_poller
    curl_client_stop "$work"
    exit 0
fi
. "$here/free_port.sh"
. "$here/api_poller.sh"
mkdir -p "$dir"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
fetch_stall() {
    case "$1" in
    alive_*) if kill -0 "${1#alive_}" 2>/dev/null; then echo yes >"$2"; else echo no >"$2"; fi ;;
    stop_poller) stop_poller && echo stopped >"$2" ;;
    *) return 1 ;;
    esac
}
curl_client_start "$work" fetch_stall txt
start_api_poller "$port" "$work/api-times.txt" "$work/program-pid.txt"
