#!/bin/bash
# For virtual_camera_reader.js: kavren-vcam (KVN_VCAM_READER) run as another
# program would, when the script asks (WORK/go-<action>.png, answered by
# WORK/done-<action>.txt: the exit code, then what it said on standard error):
#   nosender        `read 1 --png nosender.png` (no sender yet)
#   usage-7, usage-x  `read 7 ...`, `read x ...`
#   five            `read 1 --raw five.bgr --frames 5`
#   png             `read 1 --png one.png`
#   follow          a reader that stays: `read 1 --raw follow.fifo --frames 100000`,
#                   its lines in follow.json; ffmpeg decodes every picture of the
#                   fifo and keeps its centre (2x2 RGB) in follow.rgb
#   stop-follow     that reader ends (SIGTERM), ffmpeg with it
#   files           the names in camera 1's folder of the run-time folder
#   virtual_camera_reader.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/peer_requests.sh"
mkdir -p peers
if [ "${1:-}" = stop ]; then
    for pid in peers/control.pid peers/follow.pid peers/decode.pid; do
        [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null
        rm -f "$pid"
    done
    exit 0
fi
reader=${KVN_VCAM_READER:?KVN_VCAM_READER names kavren-vcam}
ffmpeg=${FFMPEG:-ffmpeg}
answer() { # action code [file of messages]
    peer_answer "$1" "$2${3:+
$(cat "$3")}"
}
handle() { # action
    local action=$1 code
    case "$action" in
    nosender)
        "$reader" read 1 --png nosender.png >/dev/null 2>"peers/$action.err"
        answer "$action" "$?" "peers/$action.err"
        ;;
    usage-*)
        "$reader" read "${action#usage-}" --png never.png >/dev/null 2>"peers/$action.err"
        answer "$action" "$?" "peers/$action.err"
        ;;
    five)
        "$reader" read 1 --raw five.bgr --frames 5 >five.json 2>"peers/$action.err"
        answer "$action" "$?" "peers/$action.err"
        ;;
    png)
        "$reader" read 1 --png one.png >one.json 2>"peers/$action.err"
        answer "$action" "$?" "peers/$action.err"
        ;;
    follow)
        rm -f follow.fifo && mkfifo follow.fifo
        "$ffmpeg" -nostdin -v error -f rawvideo -pix_fmt bgr24 -s 1280x720 -i follow.fifo \
            -vf "crop=2:2:640:360" -f rawvideo -pix_fmt rgb24 follow.rgb 2>peers/decode.err &
        echo $! >peers/decode.pid
        "$reader" read 1 --raw follow.fifo --frames 100000 >follow.json 2>peers/follow.err &
        echo $! >peers/follow.pid
        answer "$action" 0
        ;;
    stop-follow)
        kill -TERM "$(cat peers/follow.pid)" 2>/dev/null
        wait "$(cat peers/follow.pid)" 2>/dev/null
        code=$?
        for _ in $(seq 100); do
            kill -0 "$(cat peers/decode.pid)" 2>/dev/null || break
            sleep 0.05
        done
        rm -f peers/follow.pid peers/decode.pid
        answer "$action" "$code" peers/follow.err
        ;;
    files)
        ls -A "$XDG_RUNTIME_DIR/kavren/Kavren Video 1" >"peers/$action.out" 2>/dev/null
        peer_again "$action"  # asked again and again
        answer "$action" 0 "peers/$action.out"
        ;;
    esac
}
peer_requests_start handle
