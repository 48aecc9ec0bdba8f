#!/bin/bash
# Runs one figures script of this folder (never part of ctest: it measures
# on the real clock) with the end-to-end harness, from a configured build:
#   tests/e2e/figures/run.sh <name> [build folder]
# Its "[log] figure: ..." lines are the figures; the work folder is
# <build>/tests/e2e/figures/<name>.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
name=$1
build=$(cd "${2:-$here/../../../build}" && pwd)
work=$build/tests/e2e/figures/$name
mkdir -p "$work"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
    cmake -DKAVREN="$build/app/kavren" -DSCRIPT="$here/$name.js" -DWORK="$work" \
    -DSETTINGS="$here/../settings.json" -DTIME_LIMIT=120 -DSHARED_CACHE="$build/test-home/shared-cache" \
    -P "$here/../run_e2e.cmake" 2>&1 | grep -a "figure:\|ERROR\|Error" || true
