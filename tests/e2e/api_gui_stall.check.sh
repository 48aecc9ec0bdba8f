#!/bin/bash
# Judges api_gui_stall.js's run from outside: inside each of the three
# holds of the GUI thread (the hook's ends, on the monotonic clock the
# poller reads too), at least two /api answers were asked and given, each
# showing the name set before the hold and each within 50 ms of its own
# time (api_poller.py: less what the HTTP worker and the poller waited for
# a processor). An answer that waited for the GUI thread would come after
# the hold's end. Every answer of the run within 50 ms too, 99 in 100.
set -eu
cd "${WORK:-.}"
[ -s holds.txt ] || { echo "api_gui_stall: the script did not hold the GUI thread" >&2; exit 1; }
# The times and the marks have a line for each answer, in the same order.
paste -d' ' api-marks.txt <(grep -v '^timeout' api-times.txt) >answers.txt
failed=0
while read -r from to title; do
    awk -v from="$from" -v to="$to" -v title="$title" '
        NF < 7 { next }
        $1 >= from && $2 <= to {
            ++n
            if ($4 != title) { printf "an answer in the hold showed %s, not %s\n", $4, title; bad = 1 }
            if ($NF > 0.05) { printf "an answer in the hold took %.3f s of its own (%.3f s)\n", $NF, $5; bad = 1 }
            if ($NF > worst) worst = $NF
        }
        END {
            printf "hold %.3f-%.3f (%s): %d answers asked and given inside it, worst %.3f s of its own\n",
                   from, to, title, n, worst
            exit !(n >= 2 && !bad)
        }' answers.txt || failed=1
done <holds.txt
awk '
    $1 == "timeout" { ++timeouts; next }
    NF == 3 { t[++n] = $3 }
    END {
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        p99 = n ? t[int(n * 0.99) > 0 ? int(n * 0.99) : 1] : 0
        printf "/api over the run: %d answers, %d timeouts, p99 %.3f s of its own, worst %.3f s\n", n, timeouts, p99, t[n]
        exit !(n >= 10 && timeouts == 0 && p99 <= 0.05)
    }' api-times.txt || failed=1
exit $failed
