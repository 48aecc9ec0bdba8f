#!/bin/bash
# For palette.js, on the desktop peer's display (openbox): presses Ctrl+K
# through XTest into the focused window when the script makes
# WORK/go-ctrlk.png, then writes WORK/done-ctrlk.txt ("pressed").
#   palette.peers.sh start|stop        (in WORK)
set -u
pid=$(pwd)/peers/palette-keys.pid
if [ "${1:-}" = stop ]; then
    [ -f "$pid" ] && kill -KILL "$(cat "$pid")" 2>/dev/null
    rm -f "$pid"
    exit 0
fi
mkdir -p peers
(
    until [ -e go-ctrlk.png ]; do
        sleep 0.05
    done
    sleep 0.2  # the request file is complete
    xdotool key ctrl+k
    echo pressed >done-ctrlk.txt
) </dev/null >peers/palette-keys.log 2>&1 &
echo $! >"$pid"
