# Pages that play tones for the browser input's sound capture.
set -eu
mkdir -p www
cat >www/tone.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#202020">
<script>
// The page's first sound: a tone started when the test says so.
function startTone() {
    var ctx = new AudioContext();
    var osc = ctx.createOscillator(), gain = ctx.createGain();
    osc.frequency.value = 1000; gain.gain.value = 0.3;
    osc.connect(gain).connect(ctx.destination);
    osc.start();
    window.toneStartedAt = Date.now();
}
function addFrame() {
    var f = document.createElement("iframe"); f.id = "f"; f.src = "tone_frame.html"; document.body.appendChild(f);
}
function removeFrame() { document.getElementById("f").remove(); }
</script></body></html>
HTML
cat >www/tone_frame.html <<'HTML'
<!doctype html><html><body><script>
var ctx = new AudioContext();
var osc = ctx.createOscillator(), gain = ctx.createGain();
osc.frequency.value = 500; gain.gain.value = 0.4;
osc.connect(gain); gain.connect(ctx.destination);
osc.start();
</script></body></html>
HTML
# Media of another origin (localhost is not 127.0.0.1), played twice.
cat >www/xorigin.html <<HTML
<!doctype html><html><body><script>
var a = new Audio("http://localhost:$KVN_PEER_HTTP_PORT/tone_frame.html");
a.play().catch(function () {});
setTimeout(function () { a.play().catch(function () {}); }, 200);
</script></body></html>
HTML
