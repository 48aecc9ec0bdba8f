#!/bin/bash
# For scoreboard.js: watches the data folder from outside and writes one
# line per file event with the wall-clock milliseconds to WORK/writes.txt,
# so that scoreboard.check.sh can count the writes of last.kavr.
#   scoreboard.peers.sh start|stop        (in WORK)
set -u
if [ "${1:-}" = stop ]; then
    # The watch's process group: the shell, inotifywait and the loop.
    [ -f watch.pid ] && kill -- "-$(cat watch.pid)" 2>/dev/null
    rm -f watch.pid
    exit 0
fi
command -v inotifywait >/dev/null || { echo "scoreboard.peers.sh: no inotifywait (inotify-tools)" >&2; exit 1; }
mkdir -p data
: >writes.txt
setsid bash -c 'inotifywait -q -m -e moved_to -e close_write --format "%e %f" data |
    while read -r event name; do echo "$(date +%s%3N) $event $name" >>writes.txt; done' \
    </dev/null >/dev/null 2>&1 &
echo $! >watch.pid
# Until the watch is set up.
for _ in $(seq 50); do
    touch data/.watch-ready
    grep -q watch-ready writes.txt && exit 0
    sleep 0.1
done
echo "scoreboard.peers.sh: the watch did not start" >&2
exit 1
