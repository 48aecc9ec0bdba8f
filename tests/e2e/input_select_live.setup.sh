#!/bin/bash
# A clock on the private display (peer "desktop"): the window the Desktop
# page lists and captures, its face a flat grey.
set -eu
setsid xclock -norender -bg '#808080' -fg '#808080' -hd '#808080' -hl '#808080' -geometry 320x320+1500+600 \
    </dev/null >>"$WORK/xclock.log" 2>&1 &
echo "$!" >>"$WORK/peers/pids"
for i in $(seq 300); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 0x && exit 0
    sleep 0.1
done
echo "xclock did not appear: $(cat "$WORK/xclock.log")"
exit 1
