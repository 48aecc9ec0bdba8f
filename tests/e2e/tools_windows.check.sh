#!/bin/bash
# The log tools_windows.js saved through Save Log (in the home folder, where
# the file dialog starts): every section heading, the scan's last line, and
# no stream id of the SRT output that ran.
set -e
log="home/Kavren Diagnostics.txt"
[ -f "$log" ] || { echo "no $log" >&2; exit 1; }
for heading in Graphics Displays "Output Format" Audio Devices FFmpeg Network System Inputs Outputs; do
    grep -qx "==== $heading ====" "$log" || { echo "no heading $heading" >&2; exit 1; }
done
[ "$(tail -n 1 "$log")" = "Scan completed." ] || { echo "the log does not end with the scan line" >&2; exit 1; }
if grep -q "kavren-stream-id-4711" "$log" output.txt; then
    echo "the stream id was written out" >&2
    exit 1
fi
