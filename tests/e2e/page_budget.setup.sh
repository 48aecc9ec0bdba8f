#!/bin/bash
# For page_budget.js, in WORK: pages for the http peer: www/flood.html, a
# canvas flood (a canvas of 8192x8192 filled and kept every 100 ms, its
# count in its title, up to 12 of them: 3 GiB, past the budget, which a
# program without it keeps), and www/still.html (#0000FF).
set -eu
mkdir -p www
cat >www/flood.html <<'HTML'
<!doctype html><html><body style="margin: 0; background: #00C800"><script>
var kept = [];
function more() {
    var c = document.createElement("canvas");
    c.width = 8192;
    c.height = 8192;
    var g = c.getContext("2d");
    g.fillStyle = "#" + (kept.length % 10) + "00000";
    g.fillRect(0, 0, 8192, 8192);
    kept.push(c);
    document.title = "canvases " + kept.length;
    if (kept.length < 12)
        setTimeout(more, 100);
}
more();
</script></body></html>
HTML
echo '<!doctype html><html><body style="margin: 0; background: #0000FF"></body></html>' >www/still.html
