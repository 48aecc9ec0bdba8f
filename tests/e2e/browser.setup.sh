# Pages for the browser input, served by the http peer.
set -eu
mkdir -p www
cat >www/red.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#FF0000"></body></html>
HTML
cat >www/clear.html <<'HTML'
<!doctype html><html><head><style>html,body{margin:0;background:transparent}</style></head>
<body></body></html>
HTML
# Paints a white square where the page is clicked.
cat >www/paint.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#000000;overflow:hidden">
<canvas id="c" width="1280" height="720" style="display:block"></canvas>
<script>
var c = document.getElementById("c"), g = c.getContext("2d");
g.fillStyle = "#000000"; g.fillRect(0, 0, 1280, 720);
document.addEventListener("mousedown", function (e) {
    g.fillStyle = "#FFFFFF"; g.fillRect(e.clientX - 40, e.clientY - 40, 80, 80);
});
</script></body></html>
HTML
cat >www/dialogs.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#000000"><script>
setTimeout(function () { alert("unattended"); document.title = "confirmed " + confirm("sure?"); }, 300);
</script></body></html>
HTML
for page in green navigated; do
    echo '<!doctype html><html><body style="margin:0;background:#00FF00"></body></html>' >"www/$page.html"
done
