// A Browser page from a file is drawn by a page host the kernel confines:
// its style sheet, script and picture beside it show; the host's network,
// IPC, PID and mount namespaces are not the program's (page_host.peers.sh
// reads both from outside), it runs as no user the program does, nobody
// may read its memory (not dumpable: its /proc files are root's), and its
// status shows its seccomp filter and no new privileges. A file of its
// folder that is a hard link to one elsewhere, or another user's, is not
// handed to it.
// A click, a key and the input's style reach its page, its sound the input. In the folder it goes to another page,
// back, forward and reloads in the
// same host; a killed page process and a killed host are each back by the
// crash's own report, not the not-responding guard (15 s). A folder that is
// a link, one reached through a link, one every account may write and a
// named pipe where a folder is named are each refused with the reason on
// the input, and nothing of them is shown.
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var page = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/show/page.html",
                                                   browser: {width: 1920, height: 1080}}));  // the picture's points are the page's
function pixel(point) { return kvn.viewPixels("Input " + input(page).number, point).split(",").map(Number); }
function shows(point, colour, what) {
    waitFor(function () { return nearHex(pixel(point), colour, 40); }, what + ": " + pixel(point), 30000);
}
function pageShown(what) {
    shows("1000,600", "00C800", what + ": its style sheet");
    shows("200,200", "FF0000", what + ": its picture");
    shows("700,200", "FFFF00", what + ": its script");
}
function pageHost() {
    var text = kvn.hook("browser.pageHost", page);
    return text ? JSON.parse(text) : null;
}
pageShown("the page");
var host = pageHost();
expectEqual(host.fence, "namespaces", "the host's fence");
var status = kvn.readFile("/proc/" + host.pid + "/status");
expectTrue(/\nSeccomp:\t2\n/.test(status) && /\nNoNewPrivs:\t1\n/.test(status), "the host's status: " + status);
kvn.writeFile("host-pid", String(host.pid));
waitFor(function () { return kvn.fileExists("host-ns"); }, "the namespaces read from outside", 10000);
var namespaces = kvn.readFile("host-ns").split(" ");
expectTrue(/^net:\[\d+\]$/.test(namespaces[0]) && namespaces[0] !== namespaces[1],
           "the host's network namespace is not the program's: " + namespaces);
var facts = {};
namespaces.slice(2).forEach(function (word) { facts[word.split("=")[0]] = word.split("=")[1].split(","); });
["ipc", "pid", "mnt"].forEach(function (kind) {
    expectTrue(facts[kind][0] !== facts[kind][1], "the host's " + kind + " namespace is not the program's: " + facts[kind]);
});
var programUid = /\nUid:\t(\d+)/.exec(kvn.readFile("/proc/self/status"))[1];
expectTrue(facts.uid.every(function (id) { return id !== "0" && (programUid === "0" ? id !== "65534" : true); }),
           "the host runs as no root and, as a child of root, as no nobody: " + facts.uid);
expectEqual(facts["fd-owner"], ["0"], "the host is not dumpable: its /proc files are root's");

// In its folder: the same host goes on, back, forward and reloads.
function navigate(fn, value) { expectEqual(kvn.exec(fn, page, value || ""), "", fn + " " + (value || "")); }
navigate("BrowserNavigate", "file://" + work + "/show/next.html");
shows("960,540", "FF8000", "the next page");
// The mouse and the keys reach the host's page.
navigate("__BrowserTest", "click:0.25,0.5");
shows("480,540", "FFFFFF", "clicked");
navigate("BrowserKeyboardEnabled");
navigate("__BrowserTest", "type:k");
shows("1600,900", "00FFFF", "typed");
// Its sound reaches the input, as its capture script sends it from the host.
navigate("BrowserExecuteScript", "startTone()");
waitFor(function () { return Math.max.apply(null, kvn.channelMeters(page, 2).split(",").map(Number)) > 0.1; },
        "the page's tone on the input's meters: " + kvn.channelMeters(page, 2), 30000);
navigate("BrowserBack");
pageShown("back");
navigate("BrowserForward");
shows("960,540", "FF8000", "forward");
navigate("BrowserReload");
waitFor(function () { return input(page).error === undefined; }, "reloaded", 30000);
shows("960,540", "FF8000", "reloaded");
// The input's style reaches the page at once, and the next one too.
kvn.patchInput(page, JSON.stringify({source: {browser: {width: 1920, height: 1080, css: "body{background:#0000FF !important}"}}}));
shows("960,540", "0000FF", "restyled");
navigate("BrowserReload");
waitFor(function () { return input(page).error === undefined; }, "reloaded restyled", 30000);
shows("960,540", "0000FF", "restyled after a reload");
kvn.patchInput(page, JSON.stringify({source: {browser: {width: 1920, height: 1080, css: ""}}}));
kvn.renderGapsStart();
waitForFrames(2, "the emptied style applied");  // the store tells its change on the loop's next turn
navigate("BrowserReload");
shows("960,540", "FF8000", "its own style again");
expectEqual(pageHost().pid, host.pid, "one host for the folder");

// Killed, the page process and the host are each back by their end's report.
function backAfter(command, what) {
    var before = pageHost().pid;
    var started = Date.now();
    navigate("__BrowserTest", command);
    waitFor(function () { return input(page).error === "The page crashed - reloading"; }, what + ": the crash", 30000);
    waitFor(function () { return input(page).error === undefined; }, what + ": back", 30000);
    shows("960,540", "FF8000", what + ": shown again");
    kvn.log(what + " back " + (Date.now() - started) + " ms after the kill");
    return pageHost().pid !== before;
}
expectTrue(!backAfter("kill", "a killed page process"), "the host kept");
expectTrue(backAfter("killhost", "a killed host"), "a new host");
expectTrue(kvn.readFile("data/logs/kavren.log").indexOf("page not responding") < 0, "no wait for the guard");

// What is not shown, and why.
[["linked/page.html", "its folder " + work + "/linked: it is a link"],
 ["L/site/page.html", "its folder " + work + "/L/site: a link stands on its path"],
 ["open/page.html", "its folder " + work + "/open: another account may write the folder"],
 ["pipe/page.html", "its folder " + work + "/pipe: a link or a file stands where a folder is named"]]
    .forEach(function (c) {
        var address = "file://" + work + "/" + c[0];
        navigate("BrowserNavigate", address);
        waitFor(function () { return input(page).error === "Unable to load " + address + ": " + c[1]; },
                c[0] + " refused: " + input(page).error, 10000);
        expectEqual(pageHost(), null, c[0] + ": no host");
        expectTrue(nearHex(pixel("960,540"), "000000", 8), c[0] + ": nothing shown: " + pixel("960,540"));
    });
// Back past the refusals brings the page shown before them, and Forward
// the refused one again, refused again.
navigate("BrowserBack");
shows("960,540", "FF8000", "back past the refused pages");
navigate("BrowserForward");
waitFor(function () { return /^Unable to load .*pipe\/page\.html: /.test(input(page).error || ""); },
        "forward to the refused page: " + input(page).error, 10000);
expectTrue(nearHex(pixel("960,540"), "000000", 8), "the refused page shows nothing again: " + pixel("960,540"));
navigate("BrowserNavigate", "file://" + work + "/real/site/page.html");
pageShown("the real folder");

// A hard link in the folder names a file that lies elsewhere too, and a
// file of another user's is theirs: neither is handed to the page.
navigate("BrowserNavigate", "file://" + work + "/show/linked.html");
shows("700,200", "FF00FF", "the page with the linked style sheets");
expectTrue(nearHex(pixel("1000,600"), "0000FF", 40), "the hard link's style not applied: " + pixel("1000,600"));
var log = kvn.readFile("data/logs/kavren.log");
expectTrue(log.indexOf("hard.css is not shown: it has more than one name (a hard link)") >= 0, "the hard link refused");
if (programUid === "0")
    expectTrue(log.indexOf("theirs.css is not shown: its owner is not the folder's") >= 0, "another user's file refused");
// A path is a file: AddInput's "Browser|<path>" shows the page of that file.
expectEqual(kvn.exec("AddInput", "", "Browser|" + work + "/real/site/page.html"), "", "AddInput Browser|<path>");
var byPath = show().inputs[show().inputs.length - 1].key;
expectEqual(input(byPath).source.path, work + "/real/site/page.html", "the path as given");
kvn.patchInput(byPath, JSON.stringify({source: {browser: {width: 1920, height: 1080}}}));
waitFor(function () {
    return nearHex(kvn.viewPixels("Input " + input(byPath).number, "200,200").split(",").map(Number), "FF0000", 40);
}, "the page of the path: " + input(byPath).error, 30000);
"page host ok";
