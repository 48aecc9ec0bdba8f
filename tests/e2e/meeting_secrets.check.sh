#!/bin/bash
# Judges meeting_secrets.js after the run: none of the call, Zoom and Teams
# secrets in the clear anywhere in the data folder (settings, the Last
# Preset, history, logs), the saved presets, the state documents a web
# client read, or the program's output; the documents show them masked;
# the history versions are mode 0600.
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "meeting_secrets: $*" >&2; failures=$((failures + 1)); }

for f in data/last.kavr secrets.kavr old-saved.kavr routes.done; do
    [ -e "$f" ] || fail "no $f"
done
ls data/history/*/*.kavr >/dev/null 2>&1 || ls data/history/*.kavr >/dev/null 2>&1 || fail "no history version"
# A history version is a preset: readable by this user alone.
for f in data/history/*/*.kavr data/history/*.kavr; do
    [ -e "$f" ] || continue
    mode=$(stat -c %a "$f")
    [ "$mode" = 600 ] || fail "$f is mode $mode, not 600"
done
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
