#!/bin/bash
# For preset_pages.js, in WORK: its folder's name and the folders of the
# pages from files (page/, up/, made/), the sibling folder of their files
# (sibling/) and the http peer's page (www/).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p page up made sibling www
