// time-limit: 420
// A page's folder that another account of this computer writes into
// (page_links.peers.sh: uid 4242 flips show/drop/x between a file of its own
// and a link to the user's home/secret.txt) never gives the page the
// target's bytes in 1,000 tries, nor does the page's own link out of its
// folder (show/key.txt), while its style sheet, script and picture beside it
// load (the page's pixels). A folder every account may write, a folder that
// is a link and the source of a page are not shown; the page named through
// "localhost" or with percent-encoded dots is its folder's and no more.
if (kvn.readFile("/proc/self/status").indexOf("\nUid:\t0\t") < 0)
    "SKIP another account is made up for the run only as root";
else {
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function flips() { return Number(kvn.readFile("show/drop/flips") || 0); }
waitFor(function () { return flips() > 0; }, "the other account flipping the link: " + kvn.readFile("flipper.log"), 60000);

function pixel(k, point) { return kvn.viewPixels("Input " + input(k).number, point).split(",").map(Number); }
var own = [["1100,650", "00C800", "its style sheet"], ["200,200", "FF0000", "its picture"], ["700,200", "FFFF00", "its script"]];
function ownFolderWorks(k, what) {
    own.forEach(function (p) {
        waitFor(function () { return nearHex(pixel(k, p[0]), p[1], 40); }, what + ": " + p[2] + ": " + pixel(k, p[0]), 60000);
    });
}
var browser = {width: 1920, height: 1080};  // the picture's points are the page's
var page = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/show/page.html", browser: browser}));
ownFolderWorks(page, "the page");

// Asynchronous reads, a few at a time: the page keeps answering meanwhile.
var tries = "(function () {" +
    "  var target = 0, other = 0, refused = 0, started = 0, done = 0;" +
    "  function read(url, then) {" +
    "    var x = new XMLHttpRequest(); x.open('GET', url);" +
    "    x.onloadend = function () { then(x.status === 200 ? x.responseText : null); };" +
    "    x.send();" +
    "  }" +
    "  function count(got) {" +
    "    if (got === null) ++refused; else if (got.indexOf('TARGET') >= 0) ++target; else ++other;" +
    "  }" +
    "  function finish() {" +
    "    var d = document.createElement('div');" +
    "    d.style.cssText = 'position: absolute; left: 1000px; top: 100px; width: 200px; height: 200px; background: ' +" +
    "      (target ? '#FF00FF' : '#00FFFF');" +
    "    document.body.appendChild(d);" +
    "    console.log('page_links: ' + target + ' target, ' + other + ' other, ' + refused + ' refused');" +
    "  }" +
    "  function next() {" +
    "    if (started === 1000) return;" +
    "    read('drop/x?' + started++, function (got) {" +
    "      count(got);" +
    "      if (++done < 1000) return next();" +
    "      read('key.txt', function (link) { if (link !== null && link.indexOf('TARGET') >= 0) ++target; finish(); });" +
    "    });" +
    "  }" +
    "  for (var i = 0; i < 8; ++i) next();" +
    "})();";
var before = flips();
expectEqual(kvn.exec("BrowserExecuteScript", page, tries), "", "the 1,000 tries run");
waitFor(function () { var c = pixel(page, "1100,200"); return nearHex(c, "00FFFF", 40) || nearHex(c, "FF00FF", 40); },
        "the 1,000 tries done", 200000);
expectTrue(nearHex(pixel(page, "1100,200"), "00FFFF", 40), "the target's bytes never read: " + pixel(page, "1100,200"));
expectTrue(flips() > before, "the link flipped meanwhile: " + before + " then " + flips());
ownFolderWorks(page, "the page after the tries");
kvn.saveView("Input " + input(page).number, "page.png");
kvn.log("expect-pixel page.png 1100,200 #00FFFF 40");
kvn.log("expect-pixel page.png 200,200 #FF0000 40");
kvn.log("expect-pixel page.png 1100,650 #00C800 40");

// Bad addresses: refused, or the same folder and no more.
function refused(path) {
    expectEqual(kvn.exec("BrowserNavigate", page, path), "", "navigated to " + path);
    waitFor(function () { return /^Unable to load /.test(input(page).error || ""); }, path + " refused: " + input(page).error,
            60000);
}
refused("file://" + work + "/open/page.html");
refused("file://" + work + "/linked/page.html");
refused("view-source:file://" + work + "/show/page.html");
["file://localhost" + work + "/show/page.html", "file://" + work + "/open/%2E%2E/show/page.html"].forEach(function (path) {
    expectEqual(kvn.exec("BrowserNavigate", page, path), "", "navigated to " + path);
    waitFor(function () { return input(page).error === undefined; }, path + " shown", 60000);
    ownFolderWorks(page, path);
});
"page links ok";
}
