#!/bin/bash
# Judges hostile_paths.js's run from outside: nothing new in /etc, and the
# folder our own preset named was never made.
set -eu
cd "${WORK:-.}"
ls -a /etc >etc-after.txt
if ! diff etc-before.txt etc-after.txt >etc-new.txt; then
    echo "hostile_paths: new in /etc:" >&2
    cat etc-new.txt >&2
    exit 1
fi
if [ -e outside ]; then
    echo "hostile_paths: the folder nobody chose was made:" >&2
    find outside >&2
    exit 1
fi
echo "hostile_paths: nothing made outside the data folder"
