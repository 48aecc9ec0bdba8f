#!/bin/bash
# Judges meeting_secrets.js after the run: none of the call, Zoom and Teams
# secrets in the clear anywhere in the data folder (settings, the Last
# Preset, history, logs), the saved presets, the state documents a web
# client read, or the program's output; the documents show them masked.
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "meeting_secrets: $*" >&2; failures=$((failures + 1)); }

for f in data/last.kavr secrets.kavr old-saved.kavr routes.done; do
    [ -e "$f" ] || fail "no $f"
done
ls data/history/*/*.kavr >/dev/null 2>&1 || ls data/history/*.kavr >/dev/null 2>&1 || fail "no history version"
for name in kavren xml zoom teams; do
    head -1 "routes/$name.txt" 2>/dev/null | grep -qx 200 || fail "routes/$name.txt: $(head -c 200 routes/$name.txt 2>/dev/null)"
done
grep -q '"password":"\*\*\*"' routes/zoom.txt || fail "/zoom shows no masked passcode"
grep -q 'p=\*\*\*' routes/teams.txt || fail "/teams shows no masked link"
for secret in CallPw4417x ConnectPw8123x AddrPw7720x ZoomPass5521 TeamsPc9931 OldClearPw3306; do
    found=$(grep -rlF "$secret" data secrets.kavr old-saved.kavr routes output.txt errors.txt 2>/dev/null)
    [ -z "$found" ] || fail "$secret in the clear in: $(echo $found)"
done
exit $((failures > 0))
