#!/bin/bash
# Judges bars.js's modal answers: after each step line, the first modal line.
set -eu
cd "${WORK:-.}"
failures=0
fail() { echo "bars: $*" >&2; failures=$((failures + 1)); }
# The first "[modal]" line after "[log] step <name>".
modal_after() { awk -v step="[log] step $1" '$0 == step { on = 1; next } on && /^\[modal\]/ { print; exit }' output.txt; }
expect() { # step, pattern
    local line
    line=$(modal_after "$1")
    [[ $line =~ $2 ]] || fail "$1: got '$line'"
}
expect locked-record '^\[modal\] none$'
expect locked-playlist '^\[modal\] none$'
expect confirm-stop '^\[modal\] Kavren \| Stop Recording\? \| .*Yes.*No'
expect refused-start '^\[modal\] Kavren \| Unable to create the recording folder'
expect snapshot-suffix '^\[modal\] Kavren \| Unable to save /.*/shot\.zzz \| OK'
expect snapshot-folder '^\[modal\] Kavren \| Unable to save /proc/kavren-shot\.png \| OK'
exit $((failures > 0))
