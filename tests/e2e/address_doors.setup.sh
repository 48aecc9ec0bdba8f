#!/bin/bash
# For address_doors.js, in WORK: its folder's name, a page of an ordinary
# folder that paints itself magenta (graphics/), and a page of a hidden
# folder of the program's home (.ssh/).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p graphics home/.ssh
printf '%s' '<html><body style="margin: 0; background: #FF00FF"></body></html>' >graphics/magenta.html
printf '%s' '<html><body style="margin: 0; background: #FFFFFF"><h1>SECRET 4242</h1></body></html>' >home/.ssh/id_test.html
