#!/bin/bash
# rtc_echo.js's judges: what aiortc decoded of the echoes, the hook's stats
# beside aiortc's own fingerprint, and the capture (rtc_echo/wire_judge.py).
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -f capture.pid ]; then
    kill -INT "$(cat capture.pid)" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$(cat capture.pid)" 2>/dev/null || break
        sleep 0.1
    done
    rm -f capture.pid
fi
/usr/bin/python3 "$here/rtc_echo/judge.py" rtc
