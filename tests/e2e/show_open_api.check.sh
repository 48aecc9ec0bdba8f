#!/bin/bash
# Judges show_open_api.js's run from outside: /api, asked every 100 ms
# while twelve-input shows were opened on two busy cores, answered from
# the published state beside the GUI thread (which meanwhile waits for the
# X server's round trip of each widget it shows and each paint, and for
# Qt's font database while a title lays out its text): 99 in 100 within
# 50 ms of the program's own time (less what the answering threads waited
# for a processor: api_poller.py), every one within api_window's 0.25 s,
# the GUI thread running no more than 50 ms during each (its ticks).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "show_open_api: the script did not reach its window" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "while twelve-input shows opened" 10 0.25 0.050 0.05
