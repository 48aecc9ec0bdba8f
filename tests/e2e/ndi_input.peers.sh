#!/bin/bash
# For ndi_input.js: the stand-in NDI source "CAM 1" (netvideo_peers.sh)
# publishing 1920x1080 29.97 interleaved UYVY colour bars and 44.1 kHz
# six-channel sound (1 kHz on channel 1, 440 Hz on channel 2, the rest
# silent), all made by ffmpeg; bars-reference.png is the bars as ffmpeg
# decodes them. A free port for the program's HTTP server and curl as its
# client (curl_client.sh): the request "api-<query>" asks /api/?<query>
# ("+" for "&", "," for "="), answering "<status> <body>"; "jpg-<file>-<query>"
# saves /snapshot.jpg?<query> as WORK/<file>.jpg, answering "<status>".
# The script asks for more by making WORK/go-<action>.png, answered by
# WORK/done-<action>.txt:
#   stop-cam1   CAM 1's publisher ends (the source goes away)
#   p216        "CAM 1" is published again as 1280x720 16-bit 4:2:2 (P216)
#   ndi_input.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    [ -f peers/control.pid ] && kill "$(cat peers/control.pid)" 2>/dev/null
    rm -f peers/control.pid
    netsim_stop_all
    exit 0
fi
. "$here/free_port.sh"
ffmpeg=${FFMPEG:-ffmpeg}
"$ffmpeg" -nostdin -v error -y -f lavfi -i smptehdbars=size=1920x1080 -frames:v 1 \
    -vf "scale=out_color_matrix=bt709:out_range=tv,format=uyvy422" -f rawvideo bars.uyvy || exit 1
"$ffmpeg" -nostdin -v error -y -f rawvideo -pix_fmt uyvy422 -s 1920x1080 -i bars.uyvy \
    -vf "scale=in_color_matrix=bt709:in_range=tv,format=rgb24" -frames:v 1 bars-reference.png || exit 1
"$ffmpeg" -nostdin -v error -y -f lavfi -i "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*440*t)|0|0|0|0:s=44100:d=1" \
    -f f32le tone6.f32 || exit 1
netsim_publish cam1 --proto ndi --name "CAM 1" --size 1920x1080 --fps 30000/1001 --fourcc UYVY --interlaced \
    --video bars.uyvy --audio tone6.f32 --rate 44100 --channels 6 || exit 1
(
    while :; do
        if [ -f go-stop-cam1.png ] && [ ! -f done-stop-cam1.txt ]; then
            netsim_stop cam1
            echo stopped >done-stop-cam1.txt
        fi
        if [ -f go-p216.png ] && [ ! -f done-p216.txt ]; then
            netsim_publish p216 --proto ndi --name "CAM 1" --size 1280x720 --fps 50/1 --fourcc P216
            echo published >done-p216.txt
        fi
        sleep 0.05
    done
) </dev/null >/dev/null 2>&1 &
echo $! >peers/control.pid

web=$(free_port)
echo "{\"http\": {\"port\": $web}}" >test-peers.json
fetch() {
    local name=$1 out=$2 dir=$3 status
    case "$name" in
    api-*)
        status=$(curl -s -S -m 20 -o "$dir/body" -w '%{http_code}' \
            "http://127.0.0.1:$web/api/?$(printf '%s' "${name#api-}" | tr '+,' '&=')") || return
        { echo "$status"; cat "$dir/body"; } >"$out"
        ;;
    jpg-*)
        local rest=${name#jpg-}
        status=$(curl -s -S -m 20 -o "${rest%%-*}.jpg" -w '%{http_code}' \
            "http://127.0.0.1:$web/snapshot.jpg?$(printf '%s' "${rest#*-}" | tr '+,' '&=')") || return
        echo "$status" >"$out"
        ;;
    esac
}
curl_client_start "$(pwd)" fetch txt
