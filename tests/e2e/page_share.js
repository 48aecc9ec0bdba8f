// A page host gone hostile (kvn_fake_page_host in the host's place, by
// KVN_PAGE_HOST_PROGRAM) is held to its share. Flooding the program with a
// page's packets while the GUI thread is busy: what waits for the GUI
// thread stays under the host's 8 MiB, past which the host is ended and its
// page held with the reason, never started again by itself; BrowserReload
// starts it again, RemoveInput ends it. A packet whose text is 64 MiB, as no
// host sends, is held alike.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function status(field) {
    var line = kvn.readFile("/proc/self/status").split("\n").filter(function (l) { return l.indexOf(field + ":") === 0; })[0];
    return Number(line.split(/\s+/)[1]) / 1024;  // MiB
}
function hostStarts(key) {
    return kvn.readFile("data/logs/kavren.log").split("\n").filter(function (l) {
        return l.indexOf("Web Browser " + key + ": page host ") >= 0;
    }).length;
}
function pageHost(key) {
    var text = kvn.hook("browser.pageHost", key);
    return text ? JSON.parse(text) : null;
}

expectEqual(kvn.hook("resetPeakMemory", ""), "ok", "the peak reset");
var before = status("VmRSS");
var flood = kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:9/#flood", browser: {width: 320, height: 180}}));
// Its flood may outrun the GUI thread at once and have it held before
// this looks: started, or held already.
waitFor(function () { return pageHost(flood) !== null || /^The page is held: /.test(input(flood).error || ""); },
        "the flooding host started");
kvn.blockGui(3000);  // the host floods while nothing takes its packets
waitFor(function () { return /^The page is held: /.test(input(flood).error || ""); }, "held: " + input(flood).error, 20000);
expectEqual(input(flood).error,
            "The page is held: the page host sent more than 8 MiB the program had not yet taken - BrowserReload starts it again",
            "the reason on the input");
var grown = status("VmHWM") - before;
kvn.log("the program's peak grew " + grown.toFixed(1) + " MiB under the flood");
expectTrue(grown < 40, "what waited stayed near the host's share: " + grown.toFixed(1) + " MiB");
expectEqual(pageHost(flood), null, "no host for the held page");
kvn.sleep(8000);  // nothing may start it again meanwhile
expectEqual(hostStarts(flood), 1, "one start: no loop of restarts");

expectEqual(kvn.exec("BrowserReload", flood), "", "BrowserReload");
waitFor(function () { return pageHost(flood) !== null; }, "started again by the operator");
expectEqual(hostStarts(flood), 2, "the operator's start");
var pid = pageHost(flood).pid;
expectEqual(kvn.exec("RemoveInput", flood), "", "RemoveInput");
waitFor(function () { return !kvn.fileExists("/proc/" + pid + "/stat"); }, "the removed input's host ended", 10000);

var block = kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:9/#block", browser: {width: 320, height: 180}}));
waitFor(function () { return /^The page is held: /.test(input(block).error || ""); }, "held: " + input(block).error, 20000);
expectEqual(input(block).error,
            "The page is held: the page host sent what is no packet of a host's - BrowserReload starts it again",
            "a packet no host sends");
"page share ok";
