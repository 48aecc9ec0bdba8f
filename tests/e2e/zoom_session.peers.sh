#!/bin/bash
# For zoom_session.js and zoom_stall.js: a free port for the program's HTTP
# server and a client outside the program (curl_client.sh) that asks it
# and acts on the plug-in process. Requests WORK/req-<n>-<name>.png:
#   zoom          the body of /zoom
#   api           the time /api took, in seconds
#   kill_<pid>    kill -9 of that process ("killed")
#   alive_<pid>   "yes" while that process runs, else "no"
# Port in WORK/test-peers.json.
#   zoom_session.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch_zoom() {
    case "$1" in
    zoom) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/zoom" ;;
    api) curl -s -S -f -m 20 -o /dev/null -w '%{time_total}' "http://127.0.0.1:$port/api" >"$2" ;;
    kill_*) kill -KILL "${1#kill_}" && echo killed >"$2" ;;
    alive_*) if kill -0 "${1#alive_}" 2>/dev/null; then echo yes >"$2"; else echo no >"$2"; fi ;;
    *) return 1 ;;
    esac
}
curl_client_start "$(pwd)" fetch_zoom txt
