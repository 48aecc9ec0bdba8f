#!/bin/bash
# For page_links.js, in WORK: a page's folder of this user (show/: the page,
# its style sheet, script and picture beside it, a link of its own out of
# the folder, and drop/, a folder another account owns), a file of the
# user's that no page may read (home/secret.txt), a folder every account
# may write with a page in it (open/), and a link to the page's folder
# (linked). As root only: the other account is made up for the run.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p show/drop home open
printf '%s' 'TARGET BYTES 9191' >home/secret.txt
chmod 600 home/secret.txt
cat >show/page.html <<'HTML'
<!doctype html><html><head><link rel="stylesheet" href="style.css"><script src="script.js"></script></head>
<body style="margin: 0; background: #0000FF"><img src="picture.png" style="position: absolute; left: 100px; top: 100px">
<div id="said" style="position: absolute; left: 600px; top: 100px; width: 200px; height: 200px"></div></body></html>
HTML
printf '%s' 'body { background: #00C800 !important; }' >show/style.css
printf '%s' 'window.addEventListener("load", function () { document.getElementById("said").style.background = "#FFFF00"; });' \
    >show/script.js
"$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFF0000:s=200x200 -frames:v 1 show/picture.png
ln -s ../home/secret.txt show/key.txt
cp show/page.html open/page.html
chmod 777 open
ln -s show linked
if [ "$(id -u)" = 0 ]; then
    chown 4242:4242 show/drop
fi
