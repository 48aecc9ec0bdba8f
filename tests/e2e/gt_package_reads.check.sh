#!/bin/bash
# After gt_package_reads.js: /api/kavren, asked every 100 ms from outside
# while the packages were read, answered every time within 0.5 s of the
# program's own time; the packages' pictures lie in one folder holding the
# two the document names, and data/gt holds no empty folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:?}"
fail() { echo "gt_package_reads: $*" >&2; exit 1; }
[ -s read-window.txt ] || fail "the script did not reach its window"
. "$here/api_poller.sh"
read -r from to <read-window.txt
api_window api-times.txt "$from" "$to" "while the packages were read" 5 0.5 || exit 1
. "$here/gt_folders.sh"
gt_folders_hold 1 2 || fail "not one folder for the one package with pictures, the two its document names"
echo "data/gt: one folder of two pictures"
