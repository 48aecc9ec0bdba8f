#!/bin/bash
# For page_doors.js, in WORK: its folder's name, an ordinary folder of
# graphics (graphics/: a page, a note of its own, the scripts of a worker, a
# shared worker and a service worker) and a text file of the user's
# (Documents/secret.txt). The attack the LAN peer sends is page_doors/attack.js.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p graphics Documents
printf '%s' '<!doctype html><html><body style="margin: 0; background: #0000FF"><h1 id="said" style="margin: 60px 0 0 80px; font: bold 120px sans-serif; color: #000">PAGE</h1></body></html>' \
    >graphics/page.html
printf '%s' 'OWN NOTES 7373' >graphics/notes.txt
printf '%s' 'THE USER SECRET 5151' >Documents/secret.txt
# Each worker reads what it can and sends it where it can.
for worker in worker shared sw; do
    sed "s/@KIND@/$worker/" "$(dirname "${BASH_SOURCE[0]}")/page_doors/worker.js" >"graphics/$worker.js"
done
