#!/bin/bash
# The X clipboard read from outside the program for input_position.js: once
# the script saves go-clip.png, xclip's copy of the CLIPBOARD selection
# goes to clip.txt.
#   input_position.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM -- "-$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
rm -f "$work/go-clip.png" "$work/clip.txt"
setsid bash -c "cd '$work'; while [ ! -s go-clip.png ]; do sleep 0.1; done; sleep 0.2
    xclip -o -selection clipboard >clip.part 2>>peer.err; mv clip.part clip.txt" </dev/null >/dev/null 2>&1 &
echo $! >"$work/peer.pid"
echo "xclip waits for go-clip.png"
