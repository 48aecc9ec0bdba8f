#!/bin/bash
# After meeting_windows.js: the Add Input dialog refused "hello" with the
# Jitsi page's text in its warning box, and "Show on Input" listed only the
# Jitsi inputs (the colour input's "number title" was not found in it).
set -u
cd "$WORK" || exit 1
want="This is not a meeting link (https://<space>.ktalk.ru/<room> or https://<jitsi server>/<room>)."
grep -F "[modal] " output.txt | grep -qF "$want" || { echo "no warning with: $want"; exit 1; }
grep -qx '\[popup\]  -' output.txt || { echo "the colour input was offered in Show on Input"; exit 1; }
