#!/bin/bash
# Beside the program on its two-monitor display: waits for the script's
# requests (go-grab-<name>.png, written by the program) and answers each
# with done-grab-<name>.txt once it has grabbed the second monitor (x 1920
# to 3839) with ffmpeg's x11grab into <name>.png (until it shows what
# <name>.expect says, grab_shown.sh).
. "$(dirname "${BASH_SOURCE[0]}")/grab_shown.sh"
declare -A handled
while true; do
    for request in go-grab-*.png; do
        [ -e "$request" ] || continue
        name=${request#go-grab-}
        name=${name%.png}
        [ -n "${handled[$name]:-}" ] && continue
        handled[$name]=1
        sleep 0.3  # the request file is complete
        grab_shown "$name" "${FFMPEG:-ffmpeg}" -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY+1920,0" \
            -frames:v 1 "$name.png"
        echo "$name $?" >"done-grab-$name.txt"
    done
    sleep 0.1
done
