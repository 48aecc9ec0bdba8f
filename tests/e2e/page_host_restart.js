// peers: http
// time-limit: 240
// While a killed page host comes back, its page's input keeps its last
// picture: a page from a file on air and a page from the network as an
// overlay beside it, each host killed in turn (and a page's render
// process), recorded all along; page_host_restart.check.sh judges every
// frame of the recording: the pages' places never black.
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    recording: {folder: "rec", recorders: [{format: "MP4", size: "", frameRate: "", bitRateMbps: 4, hwEncoder: false}]}
}));
var fromFile = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/www/show/page.html?n=1",
                                                       browser: {width: 640, height: 360}}));
var fromNetwork = kvn.addInput("Browser", JSON.stringify({path: base + "show/page.html?n=1", browser: {width: 640, height: 360}}));
// The page from the network as a quarter in the top right corner.
kvn.patchInput(fromNetwork, JSON.stringify({positionMain: {zoom: 0.5, panX: 0.5, panY: 0.5}}));
expectEqual(kvn.exec("Cut", fromFile), "", "the page from a file on air");
expectEqual(kvn.exec("OverlayInput1In", fromNetwork), "", "the page from the network as an overlay");
function pageHost(key) {
    var text = kvn.hook("browser.pageHost", key);
    return text ? JSON.parse(text) : null;
}
// The file page's place (bottom left) and the overlay's (top right).
var places = [[100, 300, "#00C800", 40], [500, 40, "#00C800", 40]];
waitFor(function () { return outputIs(places); }, "both pages on the Output: " + kvn.outputPixels("100,300;500,40"), 60000);

expectEqual(kvn.exec("StartRecording"), "", "the start");
kvn.renderGapsStart();
waitForFrames(25, "a second recorded");
// Killed, each comes back by the crash's own report; its input meanwhile
// shows what it showed.
function killed(key, command, what) {
    var before = pageHost(key).pid;
    expectEqual(kvn.exec("__BrowserTest", key, command), "", what);
    waitFor(function () { return input(key).error === "The page crashed - reloading"; }, what + ": the crash", 30000);
    waitFor(function () { return input(key).error === undefined; }, what + ": back", 60000);
    // Its pictures come again (not the one kept), as many as a second's.
    var taken = JSON.parse(kvn.sourceStats(key)).serial;
    waitFor(function () { return JSON.parse(kvn.sourceStats(key)).serial >= taken + 25; },
            what + ": its pictures again", 60000);
    kvn.renderGapsStart();
    waitForFrames(25, what + ": a second recorded after it");
    kvn.log(what + ": the host " + (pageHost(key).pid !== before ? "started again" : "kept"));
}
killed(fromFile, "killhost", "the host of the page from a file killed");
killed(fromNetwork, "killhost", "the host of the page from the network killed");
killed(fromFile, "kill", "the render process of the page from a file killed");
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 30000, "the recording finishes");
"page host restart ok";
