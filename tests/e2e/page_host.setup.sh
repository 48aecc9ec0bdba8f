#!/bin/bash
# For page_host.js, in WORK: a page's folder (show/: two pages, the first
# with its style sheet, script and picture beside it, page_folder.sh) and
# the folders no page is shown from: a link to it (linked), a folder
# reached through a link (L/site, L a link to real/), one every account
# may write (open/) and a named pipe where a folder is named (pipe).
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
page_folder show
page_folder real/site
page_folder open
printf '%s' '<!doctype html><html><body style="margin: 0; background: #FF8000"></body></html>' >show/next.html
chmod 777 open
ln -s show linked
ln -s real L
mkfifo pipe
