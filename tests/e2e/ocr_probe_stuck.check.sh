#!/bin/bash
# Judges ocr_probe_stuck.js's end from outside: the probe never answered, so
# the program ended without the clean-up that would free the engine's data
# under it, and said so (the runner has judged its exit status).
set -eu
cd "${WORK:-.}"
grep -q "the text recognition probe still had no answer: Kavren ends without waiting for it" data/logs/kavren.log ||
    { echo "ocr_probe_stuck: no line of the end without clean-up in kavren.log" >&2; exit 1; }
