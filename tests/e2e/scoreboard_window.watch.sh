#!/bin/bash
# For scoreboard_window.js: fullscreen.watch.sh's answers (key-<keysym>[-<n>],
# layout-<name>) typed into the Scoreboard Controller.
KVN_WATCH_TITLE="Scoreboard Controller" exec bash "$(dirname "${BASH_SOURCE[0]}")/fullscreen.watch.sh"
