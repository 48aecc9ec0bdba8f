// netns:
// The NDI functions on the stand-in runtime without NDIlib_recv_ptz_zoom,
// against ndi_functions.peers.sh's sources "CAM C", "cam b" and "Cam A"
// (announced in that order) and its VISCA listener: the Add Input page and
// NDISelectSourceByIndex see the names sorted without case; selections set
// the source and the title the operator did not choose; each publisher
// prints the tally its receiver is told (once per change, and to a receiver
// made after the change), the PTZ calls and the metadata; VISCA over IP goes
// to the source's host; an input recording makes a file.
// ndi_functions.check.sh judges the VISCA datagram and the recording.
var dialog = "Input Select";
function published(id) { return kvn.fileExists("pub-" + id + ".out") ? kvn.readFile("pub-" + id + ".out") : ""; }
function lines(id, text) {
    return published(id).split("\n").filter(function (l) { return l === text; }).length;
}
function told(id, text, what) {
    waitFor(function () { return lines(id, text) > 0; }, 10000, what + ": " + published(id));
}
function ndiInput(title) {
    var key = kvn.addInput("NDI", "{}");
    kvn.patchInput(key, JSON.stringify({title: title}));
    return key;
}
function pointedAt(key) { return [input(key).source.deviceLabel || "", input(key).title]; }

kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1280x720", frameRate: "PAL 25p"},
    options: {viscaOverNdi: false},
    multiCorder: {format: "MKV", folder: "inrec", wavRecord: false, exportTimeline: false}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

// The Add Input page lists what discovery found.
expectEqual(kvn.hook("inputselect.refreshMs", "200"), "ok", "the page's refresh");
kvn.openInputSelectModeless("NDI / OMT / Desktop Capture");
var listed = [];
waitFor(function () {
    listed = kvn.listItems(dialog).split("|").filter(function (n) { return n.indexOf("NDI  ") === 0; });
    return listed.length === 3;
}, 10000, "three NDI sources on the page");
expectEqual(listed, ["NDI  Cam A", "NDI  cam b", "NDI  CAM C"], "the page's list");
kvn.closeWindows();

// By position in the sorted list.
var onAir = ndiInput("NDI");
expectEqual(kvn.exec("NDISelectSourceByIndex", onAir, "2"), "", "index 2");
expectEqual(pointedAt(onAir), ["cam b", "cam b"], "index 2 is cam b, and the title follows");
var other = ndiInput("NDI");
["0", "1", "", "x"].forEach(function (value) {
    kvn.patchInput(other, JSON.stringify({source: {deviceLabel: "CAM C"}}));
    expectEqual(kvn.exec("NDISelectSourceByIndex", other, value), "", "index \"" + value + "\"");
    expectEqual(input(other).source.deviceLabel, "Cam A", "index \"" + value + "\" is the first");
});
expectEqual(kvn.exec("NDISelectSourceByIndex", other, "4"), "NDI source index out of range (3 sources found)",
            "index 4");
expectEqual(input(other).source.deviceLabel, "Cam A", "an index out of range changes nothing");

// Bad calls.
var colour = kvn.addInput("Colour", '{"colour":"#808080"}');
expectEqual(kvn.exec("NDISelectSourceByName", colour, "Cam A"),
            "NDISelectSourceByName needs an NDI input (Input parameter or the Preview input)", "a Colour input");
expectEqual(kvn.exec("NDISelectSourceByName", other, ""), "Value (NDI source name) is required", "no name");
var unnamed = kvn.addInput("NDI", "{}");
expectEqual(kvn.exec("NDICommand", unnamed, "<x/>"), "NDI command could not be sent (source not connected)",
            "a command without a receiver");

// Tally: programme, preview, once per change, and to a receiver made after the cut.
expectEqual(kvn.exec("Cut", onAir), "", "cam b on air");
expectEqual(kvn.exec("PreviewInput", colour), "", "grey on preview");
expectOutput("cam b's pictures", [[640, 360, "#00FF00"]]);
told("b", "tally 1 0", "cam b's programme tally");
expectEqual(kvn.exec("PreviewInput", other), "", "Cam A on preview");
told("a", "tally 0 1", "Cam A's preview tally");
expectEqual(kvn.exec("NDISelectSourceByName", onAir, "CAM C"), "", "the on-air input to CAM C");
expectEqual(pointedAt(onAir), ["CAM C", "CAM C"], "the title named after the old source follows");
told("c", "tally 1 0", "CAM C's programme tally, which only the refresh can tell");
expectEqual(lines("b", "tally 1 0"), 1, "cam b was told its programme tally once");
expectOutput("CAM C's pictures", [[640, 360, "#0000FF"]]);

// A title the operator chose stays.
kvn.patchInput(other, JSON.stringify({title: "Studio"}));
expectEqual(kvn.exec("NDISelectSourceByName", other, "cam b"), "", "Studio to cam b");
expectEqual(pointedAt(other), ["cam b", "Studio"], "the chosen title stays");

// PTZ through the receiver: the pan speed of Value, and a home without zoom.
told("c", "connect Kavren", "the receiver of CAM C");
// The receive thread learns the connection's PTZ support on its next turn;
// until then the command is declined and nothing is sent.
waitFor(function () { return kvn.exec("PTZMoveLeft", onAir, "") === ""; }, 10000, "PTZ through the receiver");
told("c", "ptz pan_tilt_speed 0.5 0", "the pan speed for Value \"\"");
[["5", "1"], ["0.01", "0.05"]].forEach(function (c) {
    expectEqual(kvn.exec("PTZMoveLeft", onAir, c[0]), "", "PTZMoveLeft " + c[0]);
    told("c", "ptz pan_tilt_speed " + c[1] + " 0", "the pan speed for Value \"" + c[0] + "\"");
});
expectEqual(kvn.exec("PTZHome", onAir), "", "PTZHome");
told("c", "ptz pan_tilt 0 0", "home");
// Over VISCA to the source's host when asked for.
kvn.updateSettings(JSON.stringify({options: {viscaOverNdi: true}}));
expectEqual(kvn.exec("PTZMoveLeft", onAir), "", "PTZMoveLeft over VISCA");
waitFor(function () { return kvn.fileExists("visca.log") && kvn.readFile("visca.log") !== ""; }, 10000,
        "the VISCA datagram");
// Metadata, and the input's own recording.
var command = '<ntk_ptz_focus speed="0.5"/>';
expectEqual(kvn.exec("NDICommand", onAir, command), "", "NDICommand");
told("c", "metadata " + command, "the command at the source");
expectEqual(lines("c", "ptz pan_tilt_speed 0.5 0"), 1, "no pan through the receiver while VISCA is on");
expectEqual(published("c").indexOf("ptz zoom"), -1, "no zoom from a runtime without it");
expectEqual(kvn.exec("NDIStartRecording", onAir), "", "NDIStartRecording");
var number = input(onAir).number;
waitFor(function () {
    return JSON.parse(kvn.hook("outputs.stats")).some(function (s) {
        return s.kind === "inputrec" && s.frames > 25;
    });
}, 15000, "the recording gets pictures");
expectEqual(kvn.exec("NDIStopRecording", onAir), "", "NDIStopRecording");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Input Recording " + number + " finished") >= 0; },
        20000, "the recording finished: " + kvn.hook("outputs.log"));
"ndi functions ok";
