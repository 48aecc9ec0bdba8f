#!/bin/bash
# After serial_tally.js: the bytes each board got, from outside the
# program. Board a and the first board b are gone or released, so theirs
# are final; the board b plugged in again starts with its lamps.
set -u
cd "$WORK"
[ -f a.out ] || { echo "SKIP: no boards"; exit 0; }
status=0
expect() {
    local file=$1 bytes=$2
    if ! cmp -s "$file" <(printf "$bytes"); then
        echo "$file: expected $(printf "$bytes" | od -c | head -3), got $(od -c "$file" | head -3)"
        status=1
    fi
}
expect a.out 'P4=0\nP5=1\nP5=0\n'
expect b.out 'P4=0\nP5=1\n'
if [ "$(head -c 10 b2.out)" != "$(printf 'P4=1\nP5=0\n')" ]; then
    echo "b2.out begins $(od -c b2.out | head -2)"
    status=1
fi
exit $status
