#!/bin/bash
# After mtslink_windows.js: the Add Input dialog refused another service's
# link with the MTS Link page's text in its warning box.
set -u
cd "$WORK" || exit 1
want="This is not a meeting link (https://my.mts-link.ru/j/<organizer>/<event>/session/<session>)."
grep -F "[modal] " output.txt | grep -qF "$want" || { echo "no warning with: $want"; exit 1; }
