#!/bin/bash
# For page_network.js, in WORK: eight still pages and eight animated ones
# for the http peer (www/still<n>.html filled with colour n, www/anim<n>.html
# with colour n on its left half and a square moving on its right), a page
# whose square at 100,100 a script paints (paint('#rrggbb')) for the http
# peer and as a page from a file (motion/motion.html), and a preset of three
# still pages.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p www motion presets
colours=(FF0000 00C800 0000FF FFFF00 FF00FF 00FFFF FF8000 8000FF)
for n in 0 1 2 3 4 5 6 7; do
    c=${colours[$n]}
    echo "<!doctype html><html><body style=\"margin: 0; background: #$c\"></body></html>" >www/still$n.html
    cat >www/anim$n.html <<HTML
<!doctype html><html><body style="margin: 0; background: #$c"><canvas id="c" width="960" height="1080"
 style="position: absolute; left: 960px; top: 0"></canvas><script>
var g = document.getElementById("c").getContext("2d"), t = 0;
function frame() {
    g.fillStyle = "#000000"; g.fillRect(0, 0, 960, 1080);
    g.fillStyle = "#FFFFFF"; g.fillRect((t++ * 8) % 760, 400, 200, 200);
    requestAnimationFrame(frame);
}
frame();
</script></body></html>
HTML
done
cat >motion/motion.html <<'HTML'
<!doctype html><html><body style="margin: 0; background: #202020">
<div id="s" style="position: absolute; left: 0; top: 0; width: 200px; height: 200px; background: #000000"></div>
<script>function paint(c) { document.getElementById("s").style.background = c; }</script></body></html>
HTML
cp motion/motion.html www/motion.html
base="http://127.0.0.1:$KVN_PEER_HTTP_PORT/"
cat >presets/three.kavr <<JSON
{"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": [
 {"key": "p0", "type": "Browser", "title": "P0", "source": {"path": "${base}still0.html"}},
 {"key": "p1", "type": "Browser", "title": "P1", "source": {"path": "${base}still1.html"}},
 {"key": "p2", "type": "Browser", "title": "P2", "source": {"path": "${base}still2.html"}}]}}
JSON
