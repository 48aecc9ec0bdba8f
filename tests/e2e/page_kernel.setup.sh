#!/bin/bash
# For page_kernel.js: its folder's name and a page of an ordinary folder.
printf "%s" "$WORK" >work-folder.txt
mkdir -p show
printf "%s" "<html><body style='background: #00C800'></body></html>" >show/page.html
