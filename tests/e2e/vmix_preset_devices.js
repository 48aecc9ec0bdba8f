// peers: udpts rtmp
// A vendor preset of device and network inputs (devices.vmix, written by
// the set-up): its Type 7000 stream plays the udpts peer's red, its
// streaming destination streams to the rtmp peer with the preset's key,
// opening it replaces only the show's own shortcuts, saving it untouched
// gives the file back, and a camera set to 1280x720 at 50 writes its frame
// interval. A shortcut template is imported by function and its key runs
// its function. The check judges /statejson, our own preset file and
// settings.json with jq, the
// saved files with cmp and grep, the peer's recording with ffprobe and the
// log with grep; the output pixels are judged by ffmpeg (expect-pixel).
var peers = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work.txt");
var rtmp = JSON.parse(kvn.readFile("peers.json")).rtmp;
// "<status> <body>" of <fn> over HTTP with Value WORK/<file> (GET~<page>: the page).
function api(fn, file) { return curlRequest(fn + "~" + file); }
function settings() { return JSON.parse(kvn.settings()); }
function byTitle(title) { return show().inputs.filter(function (i) { return i.title === title; })[0]; }

kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: peers.http, tcpPort: peers.tcp, enhancedSecurity: false},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {width: 640, height: 360, videoKbps: 1500}}]},
    shortcuts: [{id: "machine-1", key: "F2", fn: "Fade", local: false}, {id: "old-show-1", key: "F3", fn: "Cut", local: true}]
}));
expectEqual(kvn.exec("OpenPreset", "", work + "/devices.vmix"), "", "opening devices.vmix");
waitFor(function () { return show().inputs.length === 13; }, 10000, "the thirteen inputs");

// A camera this machine lacks keeps its name and shows so; the report notes it.
waitFor(function () { return byTitle("Cam").error === "Camera not connected: Logitech BRIO"; }, 10000,
        "the missing camera: " + JSON.stringify(byTitle("Cam")));
expectEqual(kvn.exec("VmixWriteReport", "", work + "/report.json"), "", "the import's report");

// The stream of Type 7000 on air: the sender's red.
function redAtCentre() {
    var rgb = kvn.outputPixels("320,180").split(",").map(Number);
    return rgb[0] > 200 && rgb[1] < 50 && rgb[2] < 50;
}
waitFor(redAtCentre, 15000, "the sender's red on air");
kvn.saveOutput("stream.png");
kvn.log("expect-pixel stream.png 320,180 #FF0000 24");

// Only the show's own shortcuts were replaced.
expectEqual(settings().shortcuts.map(function (s) { return [s.id, s.fn, s.local]; }),
            [["machine-1", "Fade", false], ["p1", "Fade", true], ["p2", "Stinger1", true]], "the machine's shortcut and the preset's");

// The preset's destination with its key: Stream 1 delivers to the peer.
var destinations = show().streamingDestinations;
expectEqual([destinations[0].destination, destinations[0].url], ["Custom RTMP Server", rtmp.url], "the preset's destination");
destinations[0].hwEncoder = false;
kvn.updateState(JSON.stringify({streamingDestinations: destinations}));
expectEqual(kvn.exec("StartStreaming", "", "0"), "", "StartStreaming");
function sink() {
    var sessions = JSON.parse(kvn.hook("outputs.stats"));
    return sessions.length === 1 && sessions[0].sinks.length === 1 ? sessions[0].sinks[0] : {};
}
waitFor(function () { return sink().status === "Running" && sink().bytes > 50000; }, 20000, "the stream runs");
expectEqual(kvn.exec("StopStreaming"), "", "StopStreaming");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Stream 1 finished") >= 0; }, 10000, "the stream finished");

// The web controller's view of the inputs, for the check's jq.
waitFor(function () { return api("GET", "statejson").slice(0, 4) === "200 "; }, 10000, "/statejson");
kvn.log("statejson resp-" + curlRequests + ".txt");

// The show in our own preset file, for the check's jq on the sources.
expectEqual(kvn.exec("SavePreset", "", work + "/show.kavr"), "", "saving our own preset");

// Untouched, then a camera at 1280x720 and 50 frames a second.
expectEqual(kvn.exec("SavePreset", "", work + "/saved.vmix"), "", "saving untouched");
var cam = byTitle("Cam");
kvn.patchInput(cam.key, JSON.stringify({source: {resolution: "1280x720", frameRate: "50", params: {frameRateLabel: "PAL 50p"}}}));
waitFor(function () { return byTitle("Cam").source.frameRate === "50"; }, 5000, "the camera at 50");
expectEqual(kvn.exec("SavePreset", "", work + "/camera.vmix"), "", "saving the camera change");

// A template of shortcuts, by function; one without any changes nothing.
var before = JSON.stringify(settings().shortcuts);
expectTrue(kvn.exec("VmixImportShortcuts", "", work + "/empty.xml").indexOf("No vMix shortcuts found in this file") >= 0,
           "a file without shortcuts");
expectTrue(kvn.exec("VmixImportShortcuts", "", work + "/work.txt").indexOf("reads only") >= 0, "no other kind of file");
expectEqual(JSON.stringify(settings().shortcuts), before, "the shortcuts after the failed import");
expectEqual(kvn.exec("VmixImportShortcuts", "", work + "/hosts.vMixShortcutTemplate"), "", "importing the template");
expectEqual(settings().shortcuts.length, 5, "two more shortcuts");
kvn.hook("calls.record");
expectTrue(kvn.key("Kavren", "F7"), "F7");
waitFor(function () {
    return JSON.parse(kvn.hook("calls")).some(function (c) { return c.Function === "Cut"; });
}, 5000, "F7 runs Cut: " + kvn.hook("calls"));
waitFor(function () { return show().active === show().inputs[1].key; }, 5000, "the cut to the show's input 2");
"vmix_preset_devices ok";
