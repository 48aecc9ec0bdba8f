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
[ -d data/gt ] || fail "no data/gt"
empty=$(find data/gt -type d -empty | head -5)
[ -z "$empty" ] || fail "empty folders under data/gt: $empty"
folders=$(find data/gt -mindepth 1 -type d | wc -l)
[ "$folders" -eq 1 ] || fail "$folders folders under data/gt, one for the one package with pictures"
files=$(find data/gt -type f | wc -l)
[ "$files" -eq 2 ] || fail "$files pictures extracted, the two the document names"
echo "data/gt: one folder of two pictures"
