// Browser inputs in the running program: pages served by the http peer,
// judged by the output's pixels and the peer's access log. Each step waits
// for what it judges (a load, a request, a colour), with bounds sized for
// two busy cores, where the whole run takes minutes.
// peers: http
// time-limit: 270
function run(fn, input, value) { expectEqual(kvn.exec(fn, input, value || ""), "", fn + " " + (value || "")); }
function inputOf(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function rgb(text) { return text.split(",").map(Number); }
function near(c, want, tolerance) {
    for (var i = 0; i < 3; ++i)
        if (Math.abs(c[i] - want[i]) > tolerance)
            return false;
    return true;
}
// Polls the output centre (or `point`) until it shows `want`; the time it took.
function waitOutput(want, ms, what, point) {
    var started = Date.now();
    while (Date.now() - started < ms) {
        if (near(rgb(kvn.viewPixels("output", point || "960,540")), want, 24))
            return Date.now() - started;
        kvn.sleep(300);  // a read-back costs the GUI thread, which also serves the pages
    }
    throw new Error(what + ": the output shows " + kvn.viewPixels("output", point || "960,540"));
}
function waitFor(test, ms, what) {
    var started = Date.now();
    while (Date.now() - started < ms) {
        if (test())
            return Date.now() - started;
        kvn.sleep(300);  // a read-back costs the GUI thread, which also serves the pages
    }
    throw new Error(what);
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
function gets(page) {
    var lines = kvn.readFile("peers/http.access.log").split("\n");
    return lines.filter(function (line) { return line.indexOf("GET /" + page + " ") >= 0; }).length;
}

// Asks the page for `expression`, whose answer the program prints as
// "[browser] <answer>" (browser.check.sh judges those lines), until the
// answer `t` passes `ready`. After answering, the page requests
// /answer-<n>-yes (or -no) from the peer: the request leaves the page after
// the answer did, so the access log tells when to go on without a fixed
// wait, and whether to ask again.
var answers = 0;
function askPage(key, expression, ready, what) {
    for (var asked = 0; asked < 6; ++asked) {
        if (asked > 0)
            kvn.sleep(500);
        var n = ++answers;
        run("__BrowserTest", key, "eval:(function () { var t = " + expression + "; setTimeout(function () {" +
            " var r = new XMLHttpRequest(); r.open('GET', '/answer-" + n + "-' + ((" + ready + ") ? 'yes' : 'no'));" +
            " r.send(); }, 0); return t; })()");
        waitFor(function () { return gets("answer-" + n + "-yes") + gets("answer-" + n + "-no") > 0; }, 45000,
                what + ": the page's answer " + n);
        if (gets("answer-" + n + "-yes") > 0)
            return;
    }
    throw new Error(what + ": not in the page's answers");
}

// A finished load reports the page's size on its input (1920 x 1080 before).
function waitLoaded(key, what) {
    waitFor(function () { return inputOf(key).width === 1280; }, 45000, what + " loaded");
}

kvn.watchView("output", true);

// A red page at 1280 x 720 fills the output. The first page also starts the
// web engine's processes, which takes seconds on a loaded machine; a page
// that follows is on air within 3 s on an idle machine (30 s allowed for a
// starved two-core one).
// It comes in as an API client adds it: "AddInput" with "Browser|<address>".
run("AddInput", "", "Browser|" + base + "green.html");
var pages = JSON.parse(kvn.state()).inputs.filter(function (i) { return i.type === "Browser"; });
expectEqual(pages.length, 1, "Browser inputs after AddInput");
var first = pages[0].key;
expectEqual(pages[0].source.path, base + "green.html", "the address AddInput stored");
// A small page: every page is grabbed on the GUI thread once a frame.
kvn.patchInput(first, JSON.stringify({source: {browser: {width: 640, height: 360}}}));
run("Cut", first);
kvn.log("the web engine started in " + waitOutput([0, 255, 0], 60000, "the first page on air") + " ms");
expectEqual(gets("green.html"), 1, "GETs of the page AddInput added");
expectEqual(kvn.hook("snapshotPng", "addinput.png"), "ok", "the snapshot of the added page");
kvn.log("expect-pixel addinput.png 960,540 #00FF00 12");
var red = kvn.addInput("Browser", JSON.stringify({path: base + "red.html", browser: {width: 1280, height: 720}}));
run("Cut", red);
var took = waitOutput([255, 0, 0], 45000, "the red page on air");
kvn.log("red page on air after " + took + " ms");
// Every page costs the GUI thread a grab a frame: each goes when it is done.
run("RemoveInput", first);

// A transparent page as an overlay over green leaves the green showing.
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
run("Cut", green);
var clear = kvn.addInput("Browser", JSON.stringify({path: base + "clear.html", browser: {width: 1280, height: 720}}));
waitLoaded(clear, "the clear page");
expectEqual(gets("clear.html"), 1, "GETs of the clear page");
run("OverlayInput1In", clear);
waitOutput([0, 255, 0], 20000, "green under the transparent page");

// Style alone restyles the page at once, without loading it again.
kvn.patchInput(clear, JSON.stringify({source: {browser: {width: 1280, height: 720, css: "body{background:#0000FF !important}"}}}));
waitOutput([0, 0, 255], 45000, "the page restyled blue");
kvn.patchInput(clear, JSON.stringify({source: {browser: {width: 1280, height: 720, css: "body{background:#0000FF !important}"}}}));
kvn.patchInput(green, '{"title":"Green again"}');
kvn.sleep(1000);
expectEqual(gets("clear.html"), 1, "GETs of the clear page after restyling and applying again");
// Opaque while blue (drawn as a picture without alpha), see-through again
// once the page takes its style away: each picture's alphas are its own.
run("BrowserExecuteScript", clear, "document.getElementById('kvn-css').remove()");
waitOutput([0, 255, 0], 45000, "green under the page once it is transparent again");
run("BrowserExecuteScript", clear, "document.head.appendChild(Object.assign(document.createElement('style'), " +
    "{id: 'kvn-css', textContent: 'body{background:#0000FF !important}'}))");
waitOutput([0, 0, 255], 45000, "the page blue again");
run("OverlayInput1Out", clear);

// Hostile style text stays literal style text.
kvn.patchInput(clear, JSON.stringify({source: {browser: {width: 1280, height: 720,
    css: "/* ` \\ ${alert(2)} */ body{background:#0000FF !important}"}}}));
// The page answers when it gets to it: asked again until a starved
// machine's page has taken the new style.
askPage(clear, "document.getElementById('kvn-css').textContent", "t.indexOf('alert(2)') >= 0", "the hostile style");
run("RemoveInput", clear);

// Sizes are clamped.
var tiny = kvn.addInput("Browser", JSON.stringify({path: "  ", browser: {width: 8, height: 10000}}));
waitFor(function () { var i = inputOf(tiny); return i.width === 16 && i.height === 4320; }, 45000,
        "width 8 and height 10000 give 16 x 4320");
run("RemoveInput", tiny);

// Function errors.
var colour = kvn.addInput("Colour", '{"colour":"#123456"}');
expectEqual(kvn.exec("BrowserReload", colour), "Input is not a Web Browser input", "BrowserReload on a Colour input");
expectEqual(kvn.exec("BrowserFoo", colour), "Input is not a Web Browser input", "BrowserFoo on a Colour input");
expectEqual(kvn.exec("BrowserFoo", red), "BrowserFoo needs a Web Browser input", "BrowserFoo on a Browser input");

// Navigate stores the address and loads it once. The red page is on air
// first, so the green judged after is the navigated page's, not the green
// input's that was on air before.
run("Cut", red);
waitOutput([255, 0, 0], 45000, "the red page before navigating");
run("BrowserNavigate", red, base + "navigated.html");
expectEqual(inputOf(red).source.path, base + "navigated.html", "the navigated path");
waitFor(function () { return gets("navigated.html") === 1; }, 30000, "the navigated page requested");
waitOutput([0, 255, 0], 30000, "the navigated page");
kvn.patchInput(red, '{"title":"Navigated"}');
kvn.sleep(1000);
expectEqual(gets("navigated.html"), 1, "GETs of the navigated page");
run("RemoveInput", red);

// Clicks reach the page only while its mouse is enabled.
var paint = kvn.addInput("Browser", JSON.stringify({path: base + "paint.html", browser: {width: 1280, height: 720}}));
waitLoaded(paint, "the paint page");
run("Cut", paint);
waitOutput([0, 0, 0], 45000, "the paint page", "480,540");
run("BrowserMouseDisabled", paint);
run("__BrowserTest", paint, "click:0.25,0.5");
kvn.sleep(800);
waitOutput([0, 0, 0], 500, "no paint while the mouse is disabled", "480,540");
run("BrowserMouseEnabled", paint);
run("__BrowserTest", paint, "click:0.25,0.5");
waitOutput([255, 255, 255], 45000, "paint where it was clicked", "480,540");
waitOutput([0, 0, 0], 500, "no paint elsewhere", "1440,540");

// A killed page process: the input says so, and the page comes back.
var before = gets("paint.html");
run("__BrowserTest", paint, "kill");
var killedAt = Date.now();
waitFor(function () { return inputOf(paint).error === "The page crashed - reloading"; }, 45000, "the crash on the input");
// The reload waits half a second; a new page process on a loaded two-core
// machine then takes seconds more to ask for the page, so only the wait is
// judged tightly.
waitFor(function () { return gets("paint.html") === before + 1; }, 45000, "the page requested again");
var reloadMs = Date.now() - killedAt;
kvn.log("reloaded " + reloadMs + " ms after the kill");
expectTrue(reloadMs >= 300, "the reload waits about 500 ms after the kill: " + reloadMs);
waitFor(function () { return inputOf(paint).error === undefined; }, 45000, "the error cleared");
// An unattended page's alert and confirm are logged, and confirm answers false.
var dialogs = kvn.addInput("Browser", JSON.stringify({path: base + "dialogs.html", browser: {width: 320, height: 180}}));
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Web Browser confirm: sure?") >= 0; }, 45000,
        "the confirm logged");
askPage(dialogs, "document.title", "t.indexOf('confirmed ') === 0", "the title after confirm");
"ok";
