#!/bin/bash
# For page_hosts_shared.js: one folder of animated pages, served by the
# http peer and read as files alike (page.html?n=<0..7>, each its own
# colour), and a second folder with a page of its own.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
animated_page www/show
animated_page www/other
