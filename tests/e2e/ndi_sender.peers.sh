#!/bin/bash
# For ndi_sender.js: kvn-netvideo-sim as the NDI receivers of the program's
# senders, run when the script asks (WORK/go-<action>.png, answered by
# WORK/done-<action>.txt once the command ended, with its exit code):
#   list-<n>         `list --proto ndi`, its names in done-list-<n>.txt
#   watch-<what>     `watch` of one sender into <what>.raw (pictures),
#                    <what>.f32 (sound) and <what>.json (one line a frame):
#                    out1, straight, premul: "Kavren - Output 1", 2 pictures
#                    (straight, premul: from the first BGRA picture with
#                    that alpha's centre, as the change reaches a receiver
#                    some pictures after the settings)
#                    out2: "Kavren - Output 2", 1 picture
#                    camera: "Kavren - Fake Cam", 1 picture
#                    master: "Kavren - Master Audio", 100 sound blocks
#   keep             a receiver of "Kavren - Output 1" that stays (for the
#                    connection count), answered once it runs
#   ndi_sender.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/peer_requests.sh"
mkdir -p peers
if [ "${1:-}" = stop ]; then
    for pid in peers/control.pid peers/keep.pid; do
        [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null
        rm -f "$pid"
    done
    exit 0
fi
cli=${KVN_NETSIM_CLI:?KVN_NETSIM_CLI names kvn-netvideo-sim}
watch_args() {
    case "$1" in
    out1) echo "--name|Kavren - Output 1|--frames|2" ;;
    straight) echo "--name|Kavren - Output 1|--frames|2|--first-fourcc|BGRA|--first-centre|255 255 255 128" ;;
    premul) echo "--name|Kavren - Output 1|--frames|2|--first-fourcc|BGRA|--first-centre|128 128 128 128" ;;
    out2) echo "--name|Kavren - Output 2|--frames|1" ;;
    camera) echo "--name|Kavren - Fake Cam|--frames|1" ;;
    master) echo "--name|Kavren - Master Audio|--frames|0|--audio-frames|100" ;;
    esac
}
handle() { # action
    local action=$1 what args
    case "$action" in
    list-*)
        "$cli" list --proto ndi >"done-$action.tmp" 2>&1
        mv "done-$action.tmp" "done-$action.txt"
        ;;
    watch-*)
        what=${action#watch-}
        IFS='|' read -r -a args <<<"$(watch_args "$what")"
        "$cli" watch --proto ndi "${args[@]}" --out "$what.raw" --audio-out "$what.f32" --timeout 20 \
            >"$what.json" 2>"$what.err"
        peer_answer "$action" "$?"
        ;;
    keep)
        "$cli" watch --proto ndi --name "Kavren - Output 1" --frames 1000000 --timeout 60 \
            --out /dev/null >/dev/null 2>&1 &
        echo $! >peers/keep.pid
        peer_answer "$action" 0
        ;;
    esac
}
peer_requests_start handle
