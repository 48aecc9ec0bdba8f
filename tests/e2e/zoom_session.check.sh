#!/bin/bash
# Judges zoom_session.js after the program ended: the plug-in's last frame
# was {"t":"quit"} and it ended; no socket or block file is left in the
# private run-time folder; no log line holds the passcode.
set -eu
cd "${WORK:-.}"
last=$(grep -v '^{"#start"' record.jsonl | tail -1)
[ "$last" = '{"t":"quit"}' ] || { echo "zoom_session: the last frame was $last" >&2; exit 1; }
pid=$(cat plugin.pid)
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "zoom_session: the plug-in $pid still runs" >&2; exit 1; fi
left=$(ls -A home/run/kavren 2>/dev/null | grep -E '\.sock$|^kz' || true)
[ -z "$left" ] || { echo "zoom_session: left in the run-time folder: $left" >&2; exit 1; }
if grep -rl 'pw,x' data/logs output.txt errors.txt >/dev/null 2>&1; then
    echo "zoom_session: the passcode is in a log" >&2
    exit 1
fi
echo "quit last, plug-in ended, run-time folder clean, passcode in no log"
