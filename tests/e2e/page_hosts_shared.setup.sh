#!/bin/bash
# For page_hosts_shared.js: one folder of animated pages, served by the
# http peer and read as files alike (page.html?n=<0..7>, each its own
# colour), and a second folder with a page of its own.
set -eu
printf '%s' "$WORK" >work-folder.txt
for folder in www/show www/other; do
    mkdir -p "$folder"
    cat >"$folder/page.html" <<'HTML'
<!doctype html><html><body style="margin: 0"><canvas id="c" width="640" height="360"></canvas><script>
var colours = ["#FF0000", "#00C800", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF", "#FF8000", "#8000FF"];
var n = Number(new URLSearchParams(location.search).get("n") || 0), g = document.getElementById("c").getContext("2d"), t = 0;
function frame() {
    t++;
    g.fillStyle = colours[n % 8];
    g.fillRect(0, 0, 640, 360);
    g.fillStyle = "#FFFFFF";
    g.fillRect((t * 4) % 440, 200, 100, 100);
    requestAnimationFrame(frame);
}
frame();
</script></body></html>
HTML
done
