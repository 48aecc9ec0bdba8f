// peers: http
// Forty thousand audio elements of another site, each of its own address,
// each played once by a page from the network: each is reported as not
// capturable, and the program keeps a page's share of them (its memory
// grows by less than 50 MB) and logs a page's share of lines (at most 20 a
// minute, the rest counted).
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function kib(field) {
    var line = kvn.readFile("/proc/self/status").split("\n").filter(function (l) { return l.indexOf(field + ":") === 0; })[0];
    return Number(line.split(/\s+/)[1]);
}
function reported() {
    return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (l) {
        return l.indexOf("cannot be captured (no sound)") >= 0;
    }).length;
}
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
var page = kvn.addInput("Browser", JSON.stringify({path: base + "media.html", browser: {width: 320, height: 180}}));
function colour() { return kvn.viewPixels("Input " + input(page).number, "960,540").split(",").map(Number); }
waitFor(function () { return nearHex(colour(), "0000FF", 40); }, "the page: " + colour(), 30000);
expectEqual(kvn.hook("resetPeakMemory", ""), "ok", "the peak reset");
var before = kib("VmRSS");
expectEqual(kvn.exec("BrowserExecuteScript", page, "go()"), "", "forty thousand elements played");
waitFor(function () { return nearHex(colour(), "00C800", 40); }, "the page done: " + colour(), 120000);
waitFor(function () { return reported() > 0; }, "the first not capturable reported", 20000);
kvn.sleep(2000);  // what the page sent last has its moment to arrive
var grown = (kib("VmHWM") - before) / 1024;
kvn.log("the program's peak grew " + grown.toFixed(1) + " MiB; " + reported() + " lines logged");
expectTrue(grown < 50, "the program's growth: " + grown.toFixed(1) + " MiB");
expectTrue(reported() <= 20, "a page's share of lines: " + reported());
"page media ok";
