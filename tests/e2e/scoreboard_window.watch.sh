#!/bin/bash
# Beside scoreboard_window.js on its own display: answers the script's
# requests (go-<action>.png, see outside() in the prelude) with
# done-<action>.txt once it has acted from outside the program:
#   key-<keysym>[-<n>]: that key (xdotool) into the Scoreboard Controller;
#                the -<n> tells repeated presses of one key apart;
#   layout-<name>: the X keyboard layout (setxkbmap), so that a keysym of
#                that layout is typed on its own physical key.
declare -A handled
window() { xdotool search --name '^Scoreboard Controller$' 2>/dev/null | head -n 1; }
while true; do
    for request in go-*.png; do
        [ -e "$request" ] || continue
        action=${request#go-}
        action=${action%.png}
        [ -n "${handled[$action]:-}" ] && continue
        handled[$action]=1
        sleep 0.2  # the request file is complete
        case "$action" in
        key-*)
            keysym=${action#key-}
            keysym=${keysym%-[0-9]*}
            wid=$(window)
            [ -n "$wid" ] && xdotool windowfocus --sync "$wid" && xdotool key --clearmodifiers "$keysym"
            ;;
        layout-*)
            setxkbmap "${action#layout-}"
            ;;
        esac
        echo "$action $?" >"done-$action.txt"
    done
    sleep 0.1
done
