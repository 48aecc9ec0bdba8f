#!/bin/bash
# Judges decklink_migration.js from outside: settings.json (jq) holds the
# External slots the old list became, the Outputs' sources and the kept
# latency, and no list; a second start on that file changes nothing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
cd "$work"
failures=0
fail() { echo "decklink_migration: $*" >&2; failures=$((failures + 1)); }
file=data/settings.json
got=$(jq -c '[.external.outputs[0:3][] | [.device, .port, .alpha]]' "$file")
[ "$got" = '[["decklink:pid:2","Default","None"],["decklink:pid:1","SDI","Straight"],["decklink:pid:3","Default","Internal Key"]]' ] ||
    fail "the External slots: $got"
got=$(jq -c '[.outputs.slots[1].source, .outputs.slots[2].source, .ext.decklink]' "$file")
[ "$got" = '["Camera 1","MultiView2",{"latency":"Normal"}]' ] || fail "the Outputs and ext.decklink: $got"

kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -n "${DISPLAY:-}" ] || { echo "no X display for the second start"; exit 1; }
again=$work/again
rm -rf "$again"
mkdir -p "$again/data"
cp "$file" "$again/data/settings.json"
(cd "$again" && "$kavren" --user-data "$again/data" --eval "$here/decklink/migration_again.js" --eval-wait 0 \
    --snapshot snapshot.png --quit-after-snapshot >output.txt 2>errors.txt) ||
    { fail "the second start failed"; cat "$again/output.txt"; }
grep -q "^\[eval\] migration again ok" "$again/output.txt" || fail "the second start's script: $(cat "$again/output.txt")"
before=$(jq -S '{external, outputs, decklink: .ext.decklink}' "$file")
after=$(jq -S '{external, outputs, decklink: .ext.decklink}' "$again/data/settings.json")
[ "$before" = "$after" ] || fail "the second start changed the settings: $(diff <(echo "$before") <(echo "$after"))"
[ "$failures" = 0 ]
