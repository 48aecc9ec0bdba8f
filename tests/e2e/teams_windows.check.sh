#!/bin/bash
# After teams_windows.js: the Add Input dialog refused another service's
# link with the Teams page's text in its warning box.
set -u
cd "$WORK" || exit 1
want="This is not a meeting link (https://teams.kavren.test/meet/<id>?p=<passcode> or https://teamsorg.kavren.test/…)."
grep -F "[modal] " output.txt | grep -qF "$want" || { echo "no warning with: $want"; exit 1; }
