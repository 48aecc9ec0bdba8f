#!/bin/bash
# After zoom_install.js: the installed plug-in is executable, no staging or
# set-aside folder is left, and the package the script chose stays.
set -u
cd "$WORK"
fail() { echo "zoom_install.check.sh: $*" >&2; exit 1; }
mode=$(stat -c %a data/plugins/zoom/kvnzoom.exe) || fail "no installed plug-in"
[ $((0$mode & 0111)) -ne 0 ] || fail "kvnzoom.exe is not executable ($mode)"
[ ! -e data/plugins/zoom.new ] || fail "a staging folder is left"
[ ! -e data/plugins/zoom.old ] || fail "the set-aside folder is left"
[ -f zips/Kavren-Zoom-Plugin-1.2.0.zip ] || fail "the chosen ZIP is gone"
grep -q '"version": "1.2.0"' data/plugins/zoom/kvnzoom.exe 2>/dev/null || grep -q 'VERSION = "1.2.0"' data/plugins/zoom/kvnzoom.exe || fail "not the package's plug-in"
exit 0
