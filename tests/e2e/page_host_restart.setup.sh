#!/bin/bash
# For page_host_restart.js: an animated page (green with page.html?n=1)
# in a folder of its own, served by the http peer too.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
animated_page www/show
