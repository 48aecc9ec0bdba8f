#!/bin/bash
# For page_account.js, in WORK: a page's folder (show/, page_folder.sh).
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
page_folder show
