#!/bin/bash
# For show_open_api.js: the program on two cores beside a CPU hog of one
# busy thread on each from WORK/load-start on, the judge asking its /api
# every 100 ms (api_poller.sh's busy_api_poller_peers: WORK/api-times.txt,
# with the program's own time once the script wrote WORK/program-pid.txt)
# and the caller that opens the shows (http_caller.sh: WORK/ask-<n>,
# WORK/answer-<n>). Port and cores in WORK/test-peers.json.
#   show_open_api.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
dir=$work/peers
. "$here/api_poller.sh"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/caller.pid" ] && kill -KILL "$(cat "$dir/caller.pid")" 2>/dev/null
    rm -f "$dir/caller.pid"
    busy_api_poller_peers stop
    exit 0
fi
busy_api_poller_peers start || exit 1
port=$(sed 's/.*"port": \([0-9]*\).*/\1/' "$work/test-peers.json")
. "$here/http_caller.sh"
start_http_caller "$port"
