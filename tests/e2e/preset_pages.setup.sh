#!/bin/bash
# For preset_pages.js, in WORK: its folder's name and the folders of the
# page from a file (page/) and of the http peer's page (www/).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p page www
