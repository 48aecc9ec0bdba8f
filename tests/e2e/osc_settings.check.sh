#!/bin/bash
# Judges what oscdump heard from the OSC Monitor's Send line (osc_settings.js).
set -eu
cd "${WORK:-.}"
grep -Eq '^(\S+ )?/cue/1/go ifs 5 0\.50* "hi"$' dump.txt \
    || { echo "osc_settings: oscdump did not hear /cue/1/go ifs 5 0.5 hi: $(cat dump.txt dump.err 2>/dev/null)" >&2; exit 1; }
echo "osc_settings: oscdump heard /cue/1/go ifs 5 0.5 hi"
