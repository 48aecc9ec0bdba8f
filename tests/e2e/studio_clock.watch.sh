#!/bin/bash
# Beside the program on its two-monitor display: answers the script's
# requests (go-<action>.png, written by the program) with done-<action>.txt
# once it has acted from outside the program:
#   grab-<name>: the whole screen into <name>.png (ffmpeg x11grab) and the
#                full-screen clock's geometry into <name>.geometry.

size=$(xrandr --query | sed -n 's/.*current \([0-9]*\) x \([0-9]*\).*/\1x\2/p' | head -n 1)
declare -A handled
while true; do
    for request in go-*.png; do
        [ -e "$request" ] || continue
        action=${request#go-}
        action=${action%.png}
        [ -n "${handled[$action]:-}" ] && continue
        handled[$action]=1
        sleep 0.3  # the request file is complete, the clock painted
        case "$action" in
        grab-*)
            name=${action#grab-}
            wid=$(xdotool search --name "^Studio Clock \\(Fullscreen\\)\$" 2>/dev/null | head -n 1)
            if [ -n "$wid" ]; then
                xdotool getwindowgeometry --shell "$wid" >"$name.geometry"
            else
                echo "NONE=1" >"$name.geometry"
            fi
            "${FFMPEG:-ffmpeg}" -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY+0,0" -frames:v 1 "$name.png"
            ;;
        esac
        echo "$action $?" >"done-$action.txt"
    done
    sleep 0.1
done
