#!/bin/bash
# Judges signal_monitor_window.js: the thresholds typed into the window are
# in the saved settings.json, the other checks keep their defaults, and the
# monitor stays off.
set -u
cd "${WORK:-.}"
jq -e '.ext.watchdog as $w | ($w.active == false) and ($w.checks | length) == 6
       and ([$w.checks[].id] == ["black", "frozen", "silence", "clipping", "inputError", "lowFps"])
       and ($w.checks[0].threshold == 5) and ($w.checks[2].threshold == -40)
       and ($w.checks[1].threshold == 0.3) and ($w.checks[5].threshold == 90)' data/settings.json >/dev/null \
    || { echo "signal_monitor_window: settings.json lacks the typed thresholds: $(jq -c .ext.watchdog data/settings.json)" >&2; exit 1; }
