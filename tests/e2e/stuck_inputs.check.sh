#!/bin/bash
# Judges stuck_inputs.js's run from outside: /api, asked every 100 ms by the
# peer, answered every time, 99 in 100 within 200 ms.
set -eu
cd "${WORK:-.}"
[ -s api-times.txt ] || { echo "stuck_inputs: no /api answers" >&2; exit 1; }
awk '
    $1 == "timeout" { timeouts++; next }
    { t[++n] = $1 }
    END {
        if (n < 20) { print "stuck_inputs: only " n " /api answers" > "/dev/stderr"; exit 1 }
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        p99 = t[int(n * 0.99) > 0 ? int(n * 0.99) : 1]
        printf "/api: %d answers, %d timeouts, p99 %.3f s, worst %.3f s\n", n, timeouts, p99, t[n]
        exit !(timeouts == 0 && p99 <= 0.2)
    }' api-times.txt
