// A Browser page from a file is drawn by a page host the kernel confines:
// its style sheet, script and picture beside it show; the host's network
// namespace is not the program's (page_host.peers.sh reads both from
// outside) and its status shows its seccomp filter and no new privileges.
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
navigate("BrowserNavigate", "file://" + work + "/real/site/page.html");
pageShown("the real folder");
"page host ok";
