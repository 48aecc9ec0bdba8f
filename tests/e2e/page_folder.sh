# Sourced by the set-ups of the page e2e runs: page_folder DIR makes a page's
# folder: page.html on blue, its style sheet beside it painting the page
# #00C800, its script a square at 600,100 #FFFF00 once the page has loaded,
# its picture a square at 100,100 #FF0000 (each 200 pixels a side).
page_folder() {
    mkdir -p "$1"
    cat >"$1/page.html" <<'HTML'
<!doctype html><html><head><link rel="stylesheet" href="style.css"><script src="script.js"></script></head>
<body style="margin: 0; background: #0000FF"><img src="picture.png" style="position: absolute; left: 100px; top: 100px">
<div id="said" style="position: absolute; left: 600px; top: 100px; width: 200px; height: 200px"></div></body></html>
HTML
    printf '%s' 'body { background: #00C800 !important; }' >"$1/style.css"
    printf '%s' 'window.addEventListener("load", function () { document.getElementById("said").style.background = "#FFFF00"; });' \
        >"$1/script.js"
    "$FFMPEG" -nostdin -v error -y -f lavfi -i color=c=0xFF0000:s=200x200 -frames:v 1 "$1/picture.png"
}

# animated_page DIR makes DIR/page.html: a 640x360 canvas drawn each frame
# in the colour page.html?n=<0..7> names (#FF0000, #00C800, #0000FF,
# #FFFF00, #FF00FF, #00FFFF, #FF8000, #8000FF; 0 without one), with a white
# 100-pixel square moving across it at y 200 to 300.
animated_page() {
    mkdir -p "$1"
    cat >"$1/page.html" <<'HTML'
<!doctype html><html><body style="margin: 0"><canvas id="c" width="640" height="360"></canvas><script>
var colours = ["#FF0000", "#00C800", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF", "#FF8000", "#8000FF"];
var n = Number(new URLSearchParams(location.search).get("n") || 0), g = document.getElementById("c").getContext("2d"), t = 0;
function frame() {
    t++;
    g.fillStyle = colours[n % 8];
    g.fillRect(0, 0, 640, 360);
    g.fillStyle = "#FFFFFF";
    g.fillRect((t * 4) % 540, 200, 100, 100);
    requestAnimationFrame(frame);
}
frame();
</script></body></html>
HTML
}
