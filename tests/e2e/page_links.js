// peers: http
// time-limit: 300
// A page's folder that another account of this computer can replace by a
// link (page_links.peers.sh: uid 4242 flips other/real, which holds the
// user's site/, between its folder and a link to the user's hidden
// home/.secret, whose page would paint itself magenta): opened by its path
// again and again as the link flips, the page shows from its own folder or
// is refused for the link on its path, never the hidden one; once shown,
// going to a site of the LAN and back, forward, back, a reload and a kill
// of its page host show the folder first opened, however the link stands
// meanwhile. Inside the folder, 200 reads of a name the account flips
// between a file and a link to the user's secret (drop/x) and the page's
// own link out of its folder (key.txt) never give the secret's bytes. A
// folder every account may write, a link to the page's folder and the
// source of a page are not shown; the page named through "localhost" or
// with percent-encoded dots is its folder's and no more.
if (kvn.readFile("/proc/self/status").indexOf("\nUid:\t0\t") < 0)
    "SKIP another account is made up for the run only as root";
else {
var work = kvn.readFile("work-folder.txt");
var lan = JSON.parse(kvn.readFile("peers.json")).http.url + "lan.html";
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function flips() { return Number(kvn.readFile("other/flips") || 0); }
waitFor(function () { return flips() > 0; }, "the other account flipping the link: " + kvn.readFile("flipper.log"), 60000);

var browser = {width: 1920, height: 1080};  // the picture's points are the page's
var page = kvn.addInput("Browser", JSON.stringify({path: lan, browser: browser}));
function pixel(point) { return kvn.viewPixels("Input " + input(page).number, point || "960,540").split(",").map(Number); }
function go(fn, value) { expectEqual(kvn.exec(fn, page, value || ""), "", fn + " " + (value || "")); }
function showsLan(what) { waitFor(function () { return nearHex(pixel(), "FF8000", 40); }, what + ": " + pixel(), 60000); }
var own = [["1100,650", "00C800", "its style sheet"], ["200,200", "FF0000", "its picture"], ["700,200", "FFFF00", "its script"]];
function ownFolder(what) {
    own.forEach(function (p) {
        waitFor(function () { return nearHex(pixel(p[0]), p[1], 40); }, what + ": " + p[2] + ": " + pixel(p[0]), 60000);
    });
}
showsLan("the site of the LAN");

// Opened by its path as the link flips: its own folder, or refused.
var site = "file://" + work + "/other/real/site/page.html";
// Refused for the link on its path, or for no folder there while the
// account puts its own folder back.
var refusal = "Unable to load " + site + ": its folder " + work + "/other/real/site: ";
function isRefused() { return (input(page).error || "").indexOf(refusal) === 0; }
var opened = 0, refused = 0, shown = false;
for (var round = 0; round < 10 || !shown; ++round) {
    expectTrue(round < 100, "the page never shown in 100 opens");
    go("BrowserNavigate", lan);
    showsLan("the site again");
    go("BrowserNavigate", site);
    waitFor(function () {
        var c = pixel("1100,650");
        expectTrue(!nearHex(c, "FF00FF", 40), "the hidden page shown");
        return isRefused() || nearHex(c, "00C800", 40);
    }, "the page shown or refused: " + input(page).error, 60000);
    shown = !isRefused();
    shown ? ++opened : ++refused;
}
kvn.log("opened " + opened + ", refused " + refused + " of " + round);
ownFolder("the page");

// Held: back, forward, a reload and a kill show the folder first opened.
var before = flips();
for (var step = 0; step < 5; ++step) {
    go("BrowserNavigate", lan);
    showsLan("to the LAN");
    go("BrowserBack");
    ownFolder("back " + step);
    go("BrowserForward");
    showsLan("forward " + step);
    go("BrowserBack");
    ownFolder("back again " + step);
}
go("BrowserReload");
ownFolder("reloaded");
go("__BrowserTest", "killhost");
waitFor(function () { return input(page).error === "The page crashed - reloading"; }, "the host killed", 30000);
waitFor(function () { return input(page).error === undefined; }, "back after the kill", 30000);
ownFolder("after the kill");
expectTrue(flips() > before, "the link flipped meanwhile: " + before + " then " + flips());

// Inside the folder: a name another account flips, and the page's own link out.
var tries = "(function () {" +
    "  var target = 0, started = 0, done = 0;" +
    "  function read(url, then) {" +
    "    var x = new XMLHttpRequest(); x.open('GET', url);" +
    "    x.onloadend = function () { then(x.status === 200 ? x.responseText : ''); };" +
    "    x.send();" +
    "  }" +
    "  function finish() {" +
    "    var d = document.createElement('div');" +
    "    d.style.cssText = 'position: absolute; left: 1000px; top: 100px; width: 200px; height: 200px; background: ' +" +
    "      (target ? '#FF00FF' : '#00FFFF');" +
    "    document.body.appendChild(d);" +
    "  }" +
    "  function next() {" +
    "    if (started === 200) return;" +
    "    read('drop/x?' + started++, function (got) {" +
    "      if (got.indexOf('TARGET') >= 0) ++target;" +
    "      if (++done < 200) return next();" +
    "      read('key.txt', function (link) { if (link.indexOf('TARGET') >= 0) ++target; finish(); });" +
    "    });" +
    "  }" +
    "  for (var i = 0; i < 8; ++i) next();" +
    "})();";
go("BrowserExecuteScript", tries);
waitFor(function () { var c = pixel("1100,200"); return nearHex(c, "00FFFF", 40) || nearHex(c, "FF00FF", 40); },
        "the 200 tries done", 60000);
expectTrue(nearHex(pixel("1100,200"), "00FFFF", 40), "the secret's bytes never read: " + pixel("1100,200"));
kvn.saveView("Input " + input(page).number, "page.png");
kvn.log("expect-pixel page.png 1100,200 #00FFFF 40");
kvn.log("expect-pixel page.png 200,200 #FF0000 40");

// Bad addresses: refused, or the same folder and no more.
function notShown(path, why) {
    go("BrowserNavigate", path);
    waitFor(function () { return (input(page).error || "").indexOf("Unable to load " + path + ": " + why) === 0; },
            path + " refused: " + input(page).error, 10000);
}
notShown("file://" + work + "/open/page.html", "its folder " + work + "/open: another account may write the folder");
notShown("file://" + work + "/linked/page.html", "its folder " + work + "/linked: it is a link");
notShown("view-source:file://" + work + "/show/page.html", "the source of a page from a file is not shown");
["file://localhost" + work + "/show/page.html", "file://" + work + "/open/%2E%2E/show/page.html"].forEach(function (path) {
    go("BrowserNavigate", path);
    waitFor(function () { return input(page).error === undefined; }, path + " shown", 30000);
    ownFolder(path);
});
"page links ok";
}
