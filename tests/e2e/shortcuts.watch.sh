#!/bin/bash
# Beside shortcuts.js on its display, pressing keys into the focused window
# (the script activates the main window) through XTest (xdotool without
# --window): on the script's request
# go-<step>.png it does the step and writes done-<step>.txt ("pressed", or
# "skipped" where xdotool or setxkbmap is missing).
#   q-us    the Q key (key code 24) under the US layout
#   q-ru    the same key under the Russian layout (the keysym Cyrillic
#           short i), which stays until the script asks go-us.png
#   ctrl-shift-s
wait_for() {
    until [ -e "$1" ]; do
        sleep 0.05
    done
    sleep 0.2  # the request file is complete
}
press() {
    local step=$1
    shift
    wait_for "go-$step.png"
    if ! command -v xdotool >/dev/null || ! command -v setxkbmap >/dev/null; then
        echo skipped >"done-$step.txt"
        return
    fi
    "$@"
    echo pressed >"done-$step.txt"
}
press q-us xdotool key q
press q-ru sh -c 'setxkbmap ru && xdotool key Cyrillic_shorti'
wait_for go-us.png
setxkbmap us
press ctrl-shift-s xdotool key ctrl+shift+s
