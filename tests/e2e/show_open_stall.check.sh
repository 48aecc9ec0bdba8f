#!/bin/bash
# Judges show_open_stall.js's run from outside: /api, asked every 100 ms
# while the shows were opened and their cards built, answered every time
# within 100 ms of the program's own time.
set -eu
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "show_open_stall: the script did not finish" >&2; exit 1; }
read -r from to <open-window.txt
sed -n "${from},${to}p" api-times.txt | awk '
    $1 == "timeout" { timeouts++; next }
    { ++n; if ($NF > worst) worst = $NF; if ($1 > wall) wall = $1 }
    END {
        printf "/api during the opens: %d answers, %d timeouts, worst %.3f s of its own (%.3f s of the wall clock)\n",
               n, timeouts, worst, wall
        if (n < 10) { print "too few /api answers" > "/dev/stderr"; exit 1 }
        exit !(timeouts == 0 && worst <= 0.1)
    }'
