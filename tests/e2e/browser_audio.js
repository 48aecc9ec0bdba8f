// A browser input's sound: a page's Web Audio tone reaches the input's
// meters though the page itself is muted; a playing iframe mixes in, and
// removing it keeps the rest playing.
// peers: http
function run(fn, input, value) { expectEqual(kvn.exec(fn, input, value || ""), "", fn + " " + (value || "")); }
function peak(key) { return Math.max.apply(null, kvn.channelMeters(key, 2).split(",").map(Number)); }
// Waits up to `ms` for the input's peak to satisfy `test`; the time it took.
function waitPeak(key, test, ms, what) {
    var started = Date.now(), last = 0;
    while (Date.now() - started < ms) {
        last = peak(key);
        if (test(last))
            return Date.now() - started;
        kvn.sleep(100);  // meters are read from the audio engine, not the GUI
    }
    throw new Error(what + ": the peak is " + last);
}
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
// Pages are grabbed on the GUI thread once a frame: at 25 frames a second a
// loaded machine keeps up with several of them.
kvn.updateSettings('{"display":{"frameRate":"PAL 25p"}}');
// The main window's monitors are drawn on the GUI thread too, which on two
// cores with software OpenGL leaves the pages too little of it; they are
// not what is judged here, so the window is made small.
kvn.log("main window " + kvn.resizeMain(640, 400));
kvn.sleep(200);

var page = kvn.addInput("Browser", JSON.stringify({path: base + "tone.html", browser: {width: 640, height: 360}}));
run("Cut", page);
// The first page starts the web engine, which a loaded two-core machine
// takes many seconds over; its load reports the page's size.
var started = Date.now();
while (JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === page; })[0].width !== 640) {
    if (Date.now() - started > 60000)
        throw new Error("the tone page did not load");
    kvn.sleep(300);
}
// The page's first sound reaches the meters within a second: the page
// notes when its tone started, this script when the meters showed it, and
// browser_audio.check.sh compares the two (one clock).
run("BrowserScript", page, "startTone()");
waitPeak(page, function (p) { return p > 0.1; }, 10000, "the tone on the input's meters");
kvn.log("tone heard at " + Date.now());
run("__BrowserTest", page, "eval:'tone started at ' + window.toneStartedAt");
run("__BrowserTest", page, "audible");

// The highest reading of 1.5 s: on a starved machine the page's sound comes
// in bursts, and one reading may fall between them.
var alone = 0;
for (var i = 0; i < 6; ++i) {
    kvn.sleep(300);
    alone = Math.max(alone, peak(page));
}
expectTrue(alone > 0.2 && alone < 0.4, "the tone alone peaks near 0.3: " + alone);
run("BrowserScript", page, "addFrame()");
// The iframe starts a page context of its own, seconds on a loaded machine.
waitPeak(page, function (p) { return p > alone + 0.2; }, 30000, "the iframe's tone mixed in");
run("BrowserScript", page, "removeFrame()");
waitPeak(page, function (p) { return p > 0.2 && p < 0.4; }, 20000, "the page's tone on its own again");
// Media of another site without CORS cannot be tapped: one log line, however often it plays.
run("RemoveInput", page);
var other = kvn.addInput("Browser", JSON.stringify({path: base + "xorigin.html", browser: {width: 320, height: 180}}));
var waited = Date.now();
while (kvn.readFile("data/logs/kavren.log").indexOf("cannot be captured") < 0 && Date.now() - waited < 20000)
    kvn.sleep(300);
kvn.sleep(1000);
"ok";
