#!/bin/bash
# What the two oscdump subscribers of osc_subscribe.js heard: the whole
# state once, in the feedback table's order, then only values that changed
# (no address twice in a row with the same value), with the cuts to input 3
# (both) and to input 2 (A, which was subscribed then).
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "osc_subscribe: $*" >&2; failures=$((failures + 1)); }
dump=$((3 + 4 * 3 + 2 + 8 + 7))
for name in a b; do
    file=dump-$name.txt
    [ -s "$file" ] || { fail "oscdump $name heard nothing ($(cat "dump-$name.err" 2>/dev/null))"; continue; }
    lines=$(sed -E 's/^[0-9a-f]{8}\.[0-9a-f]{8} //' "$file")
    first=$(echo "$lines" | head -n "$dump" | awk '{print $1}' | sort | uniq -d)
    [ -z "$first" ] || fail "$name: addresses twice in the first $dump lines: $(echo $first)"
    [ "$(echo "$lines" | head -n 1 | awk '{print $1}')" = /kvn/active ] || fail "$name: the dump does not start at /kvn/active"
    [ "$(echo "$lines" | sed -n "${dump}p" | awk '{print $1}')" = /kvn/deck/page ] || fail "$name: the dump does not end at /kvn/deck/page"
    repeats=$(echo "$lines" | awk '{ a = $1; $1 = ""; if (a in last && last[a] == $0) print a; last[a] = $0 }')
    [ -z "$repeats" ] || fail "$name: values sent again unchanged: $(echo $repeats | head -c 400)"
    echo "$lines" | grep -q '^/kvn/active i 3$' || fail "$name: no /kvn/active 3"
    [ "$name" = b ] || echo "$lines" | grep -q '^/kvn/active i 2$' || fail "a: no /kvn/active 2"
    echo "$name: $(echo "$lines" | wc -l) messages, of which $dump the dump"
done
[ "$failures" = 0 ] || exit 1
echo "osc_subscribe: one dump each, then changes only"
