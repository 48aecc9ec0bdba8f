#!/bin/bash
# Judges macros_settings.js: settings.json holds the ten macros and is
# within its reader's cap, nothing was set aside; then the program runs
# again on the same data folder (macros_settings/reread.js) and reads the
# settings back whole.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
cd "$work"
fail() { echo "macros_settings: $*" >&2; exit 1; }
[ -f data/settings.json ] || fail "no settings.json"
size=$(stat -c %s data/settings.json)
[ "$size" -lt $((64 * 1024 * 1024)) ] || fail "settings.json is $size bytes"
jq -e '(.ext.macros.macros | length) == 10 and ([.ext.macros.macros[].steps | length] | add) == 100000' \
    data/settings.json >/dev/null || fail "settings.json does not hold the ten macros"
[ ! -e data/settings.json.bad ] || fail "settings.json was set aside"
kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || fail "no program at $kavren"
timeout 120 "$kavren" --user-data "$work/data" --eval "$here/macros_settings/reread.js" --eval-wait 0 \
    --snapshot reread.png --quit-after-snapshot >reread.out 2>reread.err || { cat reread.out reread.err >&2; fail "the second run failed"; }
grep -q "^\[eval\] macros reread ok" reread.out || { cat reread.out >&2; fail "the second run's script failed"; }
[ ! -e data/settings.json.bad ] || fail "the second run set settings.json aside"
echo "settings.json of $size bytes holds the ten macros and was read back whole"
