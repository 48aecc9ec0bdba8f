#!/bin/bash
# Judges reads_gui_stall.js's run from outside: inside each of the three
# holds of the GUI thread (the hook's ends, on the monotonic clock the
# pollers read too), /api/kavren was asked and answered at least twice,
# and TCP XML and TALLY on the kept connection at least once each and
# three times together; no answer asked inside a hold came after its end
# having taken more than 50 ms of its own time (an answer that waited for
# the GUI thread); over the run every call was answered, whole, and 95 in
# 100 of each kind within 50 ms of its own time (the pollers' figures: the
# call's time less what the program's answering threads and the poller
# waited for a processor).
set -eu
cd "${WORK:-.}"
[ -s holds.txt ] || { echo "reads_gui_stall: the script did not hold the GUI thread" >&2; exit 1; }
[ ! -e tcp-times.txt.errors ] || { echo "reads_gui_stall: TCP: $(cat tcp-times.txt.errors)" >&2; exit 1; }
# One line an answer: asked, answered, what, own seconds. The times and
# the marks have a line for each answer, in the same order.
{
    paste -d' ' kavren-marks.txt <(grep -v '^timeout' kavren-times.txt) | awk '{ print $1, $2, "KAVREN", $NF }'
    paste -d' ' tcp-marks.txt <(grep -v '^timeout' tcp-times.txt) | awk '{ print $1, $2, $3, $NF }'
} >answers.txt
failed=0
while read -r from to; do
    awk -v from="$from" -v to="$to" '
        $1 >= from && $2 <= to { ++inside[$3] }
        $1 >= from && $1 <= to && $2 > to && $4 > 0.05 {
            printf "a %s answer asked in the hold came %.3f s after it, %.3f s of its own\n", $3, $2 - to, $4; ++waited
        }
        END {
            printf "hold %.3f-%.3f: inside it /api/kavren %d, XML %d, TALLY %d answers asked and given\n",
                   from, to, inside["KAVREN"], inside["XML"], inside["TALLY"]
            exit !(inside["KAVREN"] >= 2 && inside["XML"] >= 1 && inside["TALLY"] >= 1 &&
                   inside["XML"] + inside["TALLY"] >= 3 && !waited)
        }' answers.txt || failed=1
done <holds.txt
for kind in KAVREN XML TALLY; do
    timeouts=$(grep -c '^timeout' "$([ $kind = KAVREN ] && echo kavren || echo tcp)-times.txt" || true)
    awk -v kind="$kind" -v timeouts="$timeouts" '
        $3 == kind { t[++n] = $4 }
        END {
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
            p95 = n ? t[int(n * 0.95) > 0 ? int(n * 0.95) : 1] : 0
            printf "%s over the run: %d answers, %d timeouts, p95 %.3f s of its own, worst %.3f s\n", kind, n, timeouts,
                   p95, t[n]
            exit !(n >= 10 && timeouts == 0 && p95 <= 0.05)
        }' answers.txt || failed=1
done
exit $failed
