#!/bin/bash
# Beside the program on its display: on the script's request go-ru-copy.png
# switches the keyboard to the Russian layout and presses Ctrl with the
# physical C key (the keysym Cyrillic_es there) into the Title Designer from
# outside the program, then writes done-ru-copy.txt: "pressed", or
# "skipped" where setxkbmap or xdotool is missing.
title="^Kavren Title Designer"
until [ -e go-ru-copy.png ]; do
    sleep 0.1
done
sleep 0.3  # the request file is complete
if ! command -v setxkbmap >/dev/null || ! command -v xdotool >/dev/null; then
    echo skipped >done-ru-copy.txt
    exit 0
fi
wid=$(xdotool search --name "$title" 2>/dev/null | head -n 1)
if [ -z "$wid" ]; then
    echo "no window" >done-ru-copy.txt
    exit 0
fi
setxkbmap ru
xdotool windowfocus --sync "$wid"
xdotool key --window "$wid" --clearmodifiers ctrl+Cyrillic_es
setxkbmap us
echo pressed >done-ru-copy.txt
