#!/bin/bash
# For vst_editor.js, on the run's display: when the script makes
# WORK/go-tree.txt, writes the whole X window tree (xwininfo -root -tree)
# to WORK/tree.txt, then WORK/done-tree.txt.
#   vst_editor.peers.sh start|stop        (in WORK)
set -u
pid=$(pwd)/peers/vst-editor-tree.pid
if [ "${1:-}" = stop ]; then
    [ -f "$pid" ] && kill -KILL "$(cat "$pid")" 2>/dev/null
    rm -f "$pid"
    exit 0
fi
mkdir -p peers
(
    until [ -e go-tree.txt ]; do
        sleep 0.05
    done
    xwininfo -root -tree >tree.txt 2>&1
    echo done >done-tree.txt
) </dev/null >peers/vst-editor-tree.log 2>&1 &
echo $! >"$pid"
