#!/bin/bash
# Beside the program on its two-monitor display: waits for the script's
# requests (go-<action>.png, written by the program) and answers each with
# done-<action>.txt once it has acted from outside the program:
#   grab-<name>: the whole screen into <name>.png (ffmpeg x11grab; until it
#                shows what <name>.expect says, grab_shown.sh) and the
#                full-screen window's geometry into <name>.geometry;
#   mapped-<name>: once the window is viewable (15 s at most), its geometry
#                into <name>.geometry (NONE=1 when it never is);
#   escape:      the Escape key into the full-screen window (xdotool);
#   click-<x>-<y>: a left click at that screen point (xdotool);
#   key-<keysym>[-<n>]: that key into the full-screen window (xdotool); the
#                -<n> tells repeated presses of one key apart;
#   layout-<name>: the X keyboard layout (setxkbmap), so that a keysym of
#                that layout is typed on its own physical key.
# The window is the one titled KVN_WATCH_TITLE (a watcher of another script
# sets it), else output 1's.
title=${KVN_WATCH_TITLE:-Kavren Fullscreen Output 1}
pattern=$(sed 's/[][\\.*^$()+?{}|]/\\&/g' <<<"$title")
size=$(xrandr --query | sed -n 's/.*current \([0-9]*\) x \([0-9]*\).*/\1x\2/p' | head -n 1)
window() { xdotool search "$@" --name "^${pattern}\$" 2>/dev/null | head -n 1; }
. "$(dirname "${BASH_SOURCE[0]}")/grab_shown.sh"
declare -A handled
while true; do
    for request in go-*.png; do
        [ -e "$request" ] || continue
        action=${request#go-}
        action=${action%.png}
        [ -n "${handled[$action]:-}" ] && continue
        handled[$action]=1
        sleep 0.3  # the request file is complete
        case "$action" in
        grab-*)
            name=${action#grab-}
            wid=$(window)
            if [ -n "$wid" ]; then
                xdotool getwindowgeometry --shell "$wid" >"$name.geometry"
            else
                echo "NONE=1" >"$name.geometry"
            fi
            grab_shown "$name" "${FFMPEG:-ffmpeg}" -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY+0,0" \
                -frames:v 1 "$name.png"
            ;;
        mapped-*)
            name=${action#mapped-}
            wid=
            for _ in $(seq 150); do
                wid=$(window --onlyvisible)
                [ -n "$wid" ] && break
                sleep 0.1
            done
            if [ -n "$wid" ]; then
                xdotool getwindowgeometry --shell "$wid" >"$name.geometry"
            else
                echo "NONE=1" >"$name.geometry"
            fi
            ;;
        escape)
            wid=$(window)
            [ -n "$wid" ] && xdotool windowfocus --sync "$wid" && xdotool key --clearmodifiers Escape
            ;;
        key-*)
            keysym=${action#key-}
            keysym=${keysym%-[0-9]*}
            wid=$(window)
            [ -n "$wid" ] && xdotool windowfocus --sync "$wid" && xdotool key --clearmodifiers "$keysym"
            ;;
        layout-*)
            setxkbmap "${action#layout-}"
            ;;
        click-*)
            IFS=- read -r _ x y <<<"$action"
            xdotool mousemove "$x" "$y" click 1
            ;;
        esac
        echo "$action $?" >"done-$action.txt"
    done
    sleep 0.1
done
