#!/bin/bash
# Beside window_fit.js on its 1366x768 desktop (openbox): answers each
# request go-geometry-<n>.png with done-geometry-<n>.txt, one line per
# visible top-level window that has a title:
#   <left> <top> <right> <bottom> <x> <y> <title>
# the outer edges of the window with its frame (title bar and borders,
# _NET_FRAME_EXTENTS) and the top left corner of its client area, in screen
# pixels: the windows as xdotool finds them, placed by xwininfo and xprop;
# and go-grab-<n>.png with grab-<n>.png, the whole screen (ffmpeg x11grab).
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/peer_requests.sh"
size=$(xrandr --query | sed -n 's/.*current \([0-9]*\) x \([0-9]*\).*/\1x\2/p' | head -n 1)
geometry() {
    local wid name x y w h managed extents l r t b
    for wid in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        name=$(xdotool getwindowname "$wid" 2>/dev/null) || continue
        [ -n "$name" ] || continue
        # xwininfo for the place: under a reparenting window manager xdotool's
        # position counts the frame's offset twice.
        read -r x y w h managed < <(xwininfo -id "$wid" 2>/dev/null | awk '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
            /Override Redirect State:/ { m = $NF == "no" } END { print x, y, w, h, m }')
        [ -n "$h" ] || continue
        extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
        # A note (a tool tip) is placed by the program, never framed.
        [ -n "$extents" ] || [ "$managed" != 1 ] || unframed+=" $name"$'\n'
        IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
        echo "$((x - ${l:-0})) $((y - ${t:-0})) $((x + w + ${r:-0})) $((y + h + ${b:-0})) $x $y $name"
    done
}
# The geometry once every title the request names (one a line: the
# windows the program shows) is on the screen, framed when the window
# manager frames it: the program calls a window shown before the window
# manager has mapped, framed and placed it, which on a busy machine comes
# later.
settled_geometry() { # request
    local lines title missing tries=0
    while :; do
        unframed=
        geometry >peers/geometry.lines
        lines=$(<peers/geometry.lines)
        missing=0
        while IFS= read -r title || [ -n "$title" ]; do
            [ -z "$title" ] && continue
            grep -qF " $title" <<<"$lines" && ! grep -qxF " $title" <<<"$unframed" || missing=1
        done <"$1"
        if [ "$missing" = 0 ] || [ $((++tries)) -gt 200 ]; then
            printf '%s\n' "$lines"
            return
        fi
        sleep 0.05
    done
}
handle() { # action
    case "$1" in
    geometry-*)
        peer_answer "$1" "$(settled_geometry "go-$1.png")"
        ;;
    grab-*)
        "${FFMPEG:-ffmpeg}" -nostdin -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY+0,0" \
            -frames:v 1 "$1.png"
        peer_answer "$1" "$?"
        ;;
    esac
}
peer_requests_loop handle
