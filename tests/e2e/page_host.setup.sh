#!/bin/bash
# For page_host.js, in WORK: a page's folder (show/: two pages, the first
# with its style sheet, script and picture beside it) and the folders no
# page is shown from: a link to it (linked), a folder reached through a
# link (L/site, L a link to real/), one every account may write (open/) and
# a named pipe where a folder is named (pipe).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p show real/site open
cat >show/page.html <<'HTML'
<!doctype html><html><head><link rel="stylesheet" href="style.css"><script src="script.js"></script></head>
<body style="margin: 0; background: #0000FF"><img src="picture.png" style="position: absolute; left: 100px; top: 100px">
<div id="said" style="position: absolute; left: 600px; top: 100px; width: 200px; height: 200px"></div></body></html>
HTML
printf '%s' 'body { background: #00C800 !important; }' >show/style.css
printf '%s' 'window.addEventListener("load", function () { document.getElementById("said").style.background = "#FFFF00"; });' \
    >show/script.js
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFF0000:s=200x200 -frames:v 1 show/picture.png
printf '%s' '<!doctype html><html><body style="margin: 0; background: #FF8000"></body></html>' >show/next.html
cp show/* real/site/
cp show/page.html open/page.html
chmod 777 open
ln -s show linked
ln -s real L
mkfifo pipe
