#!/bin/bash
# Judges what oscdump heard as the feedback target of osc.js (dump.txt):
# the whole state first, in the feedback table's order; afterwards only
# values that changed; and the OSCSend message typed as "ifs 5 0.5 hi".
set -eu
cd "${WORK:-.}"
failures=0
fail() { echo "osc: $*" >&2; failures=$((failures + 1)); }
[ -s dump.txt ] || { echo "osc: oscdump heard nothing ($(cat dump.err 2>/dev/null))" >&2; exit 1; }
# oscdump lines: [timetag] address types args...; the time tag is optional.
lines=$(sed -E 's/^[0-9a-f]{8}\.[0-9a-f]{8} //' dump.txt)
first=$(echo "$lines" | awk '{print $1}' | head -26 | tr '\n' ' ')
want="/kvn/active /kvn/preview /kvn/inputs /kvn/tally/1 /kvn/input/1/volume /kvn/input/1/name /kvn/input/1/mute /kvn/tally/2 /kvn/input/2/volume /kvn/input/2/name /kvn/input/2/mute /kvn/tally/3 /kvn/input/3/volume /kvn/input/3/name /kvn/input/3/mute /kvn/master/volume /kvn/master/mute /kvn/overlay/1 /kvn/overlay/2 /kvn/overlay/3 /kvn/overlay/4 /kvn/overlay/5 /kvn/overlay/6 /kvn/overlay/7 /kvn/overlay/8 /kvn/ftb "
[ "$first" = "$want" ] || fail "the first state, in order: got $first"
# Change-only: no address repeats the value it had before. The full dump a
# subscriber asked for went to the subscriber alone, so the target never
# hears a value twice in a row.
repeats=$(echo "$lines" | grep '^/kvn/' | awk '{ a = $1; $1 = ""; if (a in last && last[a] == $0) print a; last[a] = $0 }')
[ -z "$repeats" ] || fail "values sent again unchanged: $(echo $repeats)"
echo "$lines" | grep -q '^/kvn/active i 2$' || fail "no /kvn/active 2 after the fade"
# The pattern /kvn/input/*/mute was refused whole: no input was muted.
for n in 1 2 3; do
    echo "$lines" | grep -q "^/kvn/input/$n/mute i 1\$" && fail "/kvn/input/$n/mute 1 after a refused pattern"
done
echo "$lines" | grep -Eq '^/cue/1/go ifs 5 0\.50* "hi"$' || fail "no /cue/1/go ifs 5 0.5 hi: $(grep cue dump.txt)"
[ "$failures" = 0 ] || exit 1
echo "osc: first state in order, change-only, /cue/1/go ifs 5 0.5 hi"
