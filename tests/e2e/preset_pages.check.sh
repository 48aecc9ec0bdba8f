#!/bin/bash
# Judges preset_pages.js after the run: the listener got the control page's
# posts from the network page and nothing at all from the page from a file.
set -u
cd "${WORK:-.}"
grep -q '"path": "/remote' listener.log || { echo "preset_pages: the control page never reached the listener" >&2; exit 1; }
if grep -v '"path": "/remote' listener.log | grep -q .; then
    echo "preset_pages: the page from a file reached the listener:" >&2
    grep -v '"path": "/remote' listener.log >&2
    exit 1
fi
