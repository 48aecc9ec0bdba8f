#!/bin/bash
# The log says which plug-in is held and why; the held plug-in is kept in
# the data folder for the next start.
set -u
grep -q 'VST3: KvnSegv is held: the program ended while it was running' output.txt errors.txt ||
    { echo "vst_crash_hold: no log line of the hold" >&2; exit 1; }
jq -e '.held | length == 1 and .[0].name == "KvnSegv"' data/vst3-held.json >/dev/null ||
    { echo "vst_crash_hold: vst3-held.json: $(cat data/vst3-held.json)" >&2; exit 1; }
