#!/bin/sh
# Runs a program on a display of its own (Xvfb) for machines without one.
# Xvfb runs in a session of its own, so that a Ctrl+C in the terminal reaches
# only the program: it shuts down in order while its display is still there,
# and Xvfb goes after it.
set -u
ready=$(mktemp)
setsid Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$ready" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$ready"' EXIT
# The program gets the Ctrl+C itself; the script ends (and Xvfb with it) only
# once the program has.
trap 'exit 130' INT
trap 'exit 143' TERM
tries=0
while [ ! -s "$ready" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "run-headless: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
    tries=$((tries + 1))
done
DISPLAY=":$(head -n 1 "$ready")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
