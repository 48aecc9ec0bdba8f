#!/bin/bash
# For camera_list_later.js: the /api judge (WORK/api-times.txt, with the
# program's own time once the script has written WORK/program-pid.txt),
# and the writer of the media back end's plugin registry: once the script
# has written WORK/release-registry, the pipe the back end reads is held
# open for writing for two seconds and closed empty: the back end, which
# opens it twice, reads nothing and builds its registry anew.
#   camera_list_later.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
work=$(pwd)
if [ "${1:-start}" = stop ]; then
    [ -f peers/registry.pid ] && kill -KILL "$(cat peers/registry.pid)" 2>/dev/null
    rm -f peers/registry.pid
    api_poller_peers stop
    exit 0
fi
api_poller_peers start "$work/program-pid.txt"
(
    while [ ! -e release-registry ]; do sleep 0.1; done
    exec 3>gst-registry.bin
    sleep 2
    exec 3>&-
) </dev/null >/dev/null 2>&1 &
echo $! >peers/registry.pid
