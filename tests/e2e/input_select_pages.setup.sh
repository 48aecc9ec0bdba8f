#!/bin/bash
# The red page the Web Browser input opens, served by the http peer, and
# where the work folder is.
set -eu
mkdir -p www
echo '<!doctype html><html><body style="margin:0;background:#FF0000"></body></html>' >www/red.html
printf '%s' "$WORK" >work-folder.txt
