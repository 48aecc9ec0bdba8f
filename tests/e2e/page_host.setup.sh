#!/bin/bash
# For page_host.js, in WORK: a page's folder (show/: two pages, the first
# with its style sheet, script and picture beside it, page_folder.sh, the
# second painting a white square where it is clicked and a cyan one at
# 1500,800 on the key "k", and playing a tone of 0.3 when told) and
# the folders no page is shown from: a link to it (linked), a folder
# reached through a link (L/site, L a link to real/), one every account
# may write (open/) and a named pipe where a folder is named (pipe).
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
printf '%s' "$WORK" >work-folder.txt
page_folder show
page_folder real/site
page_folder open
cat >show/next.html <<'HTML'
<!doctype html><html><body style="margin: 0; background: #FF8000"><script>
function square(x, y, colour) {
    var d = document.body.appendChild(document.createElement("div"));
    d.style.cssText = "position: absolute; width: 200px; height: 200px; left: " + x + "px; top: " + y + "px; background: " + colour;
}
addEventListener("mousedown", function (e) { square(e.clientX - 100, e.clientY - 100, "#FFFFFF"); });
addEventListener("keydown", function (e) { if (e.key === "k") square(1500, 800, "#00FFFF"); });
function startTone() {
    var ctx = new AudioContext(), osc = ctx.createOscillator(), gain = ctx.createGain();
    osc.frequency.value = 1000; gain.gain.value = 0.3;
    osc.connect(gain).connect(ctx.destination);
    osc.start();
}
</script></body></html>
HTML
# A page whose style sheets are a hard link to a file outside the folder
# (painting the page orange) and, as root, a file of another user's.
cat >show/linked.html <<'HTML'
<!doctype html><html><head><link rel="stylesheet" href="hard.css"><link rel="stylesheet" href="theirs.css"></head>
<body style="margin: 0; background: #0000FF"><div style="position: absolute; left: 600px; top: 100px; width: 200px; height: 200px; background: #FF00FF"></div></body></html>
HTML
printf '%s' 'body { background: #FF8000 !important; }' >outside.css
ln outside.css show/hard.css
printf '%s' 'body { background: #FF8000 !important; }' >show/theirs.css
[ "$(id -u)" = 0 ] && chown 65534:65534 show/theirs.css
chmod 777 open
ln -s show linked
ln -s real L
mkfifo pipe
