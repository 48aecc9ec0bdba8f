// The SDI functions without a DeckLink output: those that queue data on
// the outputs answer that none runs; the timecode mode, start and user
// bits reach settings.json (jq); a recording at 29.97p started after
// "DeckLinkTimecodeSet" 10:00:00;00 starts at about that timecode (ffprobe's
// tmcd, sdi_functions.check.sh); a camera number is saved with the preset.
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "NTSC 29.97p"},
    recording: {folder: "rec", filenameFormat: "set", recorders: [{format: "MP4", size: "320x180", frameRate: "",
                                                                   bitRateMbps: 1, hwEncoder: false, audio: false}]}
}));
var K = kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:Camera Deck#1", deviceLabel: "Camera Deck"}));
var none = "No DeckLink output is running (External with a DeckLink renderer)";
[["DeckLinkCaption", "HELLO"], ["DeckLinkSpliceStart", "30"], ["DeckLinkSpliceEnd", ""], ["DeckLinkSpliceCancel", ""],
 ["DeckLinkTimeSignal", "0x34,30"], ["DeckLinkAncSend", "51 54 01 02 03 @12"], ["DeckLinkCameraControl", "1 Iris 0.5"]]
    .forEach(function (call) { expectEqual(kvn.exec(call[0], "", call[1]), none, call[0] + " " + call[1]); });
expectEqual(kvn.exec("DeckLinkCaptionClear"), "", "clearing needs no output");
// Values that are refused before anything is queued.
var packetText = "Value = DID SDID and the data in hex, optionally @line (e.g. 51 54 01 02 03 @12)";
var timeSignalText = "Value = segmentation type (e.g. 0x34)[,duration s[,pre-roll ms[,event id]]]";
var long = "51 54" + new Array(257).join(" 01");
[["DeckLinkAncSend", "51", packetText], ["DeckLinkAncSend", long, "At most 255 data bytes"],
 ["DeckLinkAncSend", "zz", packetText], ["DeckLinkAncSend", "@-5", packetText],
 ["DeckLinkTimeSignal", "", timeSignalText], ["DeckLinkTimeSignal", "x", timeSignalText],
 ["DeckLinkCameraControl", "0 Iris 1", "Camera number 1-254 or All"],
 ["DeckLinkCameraControl", "300 Iris", "Camera number 1-254 or All"],
 ["DeckLinkCameraControl", "1 Nope", "Unknown camera parameter Nope (Iris, Focus, AutoFocus, Zoom, Gain, ISO, " +
                                     "WhiteBalance, ShutterSpeed, Lift, Gamma, ColorGain, ColorBars \u2026)"],
 ["DeckLinkCameraControl", "1 OIS", "OIS takes 1 values (1 on, 0 off)"],
 ["DeckLinkCameraControl", "1 Iris 1e400", none]]
    .forEach(function (call) { expectEqual(kvn.exec(call[0], "", call[1]), call[2], call[0] + " " + call[1].substring(0, 20)); });
expectEqual(kvn.exec("DeckLinkCameraControl", K, "Iris 0.5"),
            "Input " + input(K).title + " has no Blackmagic camera number (Input Settings \u25B8 SDI Data)",
            "an input without camera number");

// The functions are listed under "Output", in their order.
var listed = JSON.parse(kvn.functions()).filter(function (f) { return /^DeckLink(Timecode|Caption|Splice|TimeSignal|AFD|AncSend|Camera)/.test(f.name); });
expectEqual(listed.map(function (f) { return f.name; }),
            ["DeckLinkTimecodeMode", "DeckLinkTimecodeSet", "DeckLinkTimecodeUserBits", "DeckLinkCaption",
             "DeckLinkCaptionClear", "DeckLinkSpliceStart", "DeckLinkSpliceEnd", "DeckLinkSpliceCancel",
             "DeckLinkTimeSignal", "DeckLinkAFD", "DeckLinkAncSend", "DeckLinkCameraControl", "DeckLinkCameraTally",
             "DeckLinkCameraNumber"], "the catalogue");
expectTrue(listed.every(function (f) { return f.category === "Output"; }), "in Output: " + JSON.stringify(listed[0]));

function stored() {
    var ext = JSON.parse(kvn.readFile("data/settings.json")).ext || {};
    return (ext.decklink || {}).sdi || {};
}
expectEqual(kvn.exec("DeckLinkTimecodeMode", "", "time of day (utc)"), "", "the mode in lower case");
waitFor(function () { return stored().tcMode === "Time of Day (UTC)"; }, 3000, "settings.json: " + JSON.stringify(stored()));
expectEqual(kvn.exec("DeckLinkTimecodeMode", "", "Input"), "Input not found", "Input without an input");
expectEqual(kvn.exec("DeckLinkTimecodeUserBits", "", "123456789"), "Value = Off, Date or up to 8 hex digits", "nine digits");
expectEqual(kvn.exec("DeckLinkTimecodeMode", "", "Time of Day"), "", "Time of Day");
expectEqual(kvn.exec("DeckLinkTimecodeSet", "", "10:00:00;00"), "", "the start");
waitFor(function () { return stored().tcMode === "Free Run"; }, 3000, "settings.json: " + JSON.stringify(stored()));
expectEqual(stored().tcStart, "10:00:00;00", "the start in settings.json");

// A recording right away starts at about the start.
function finished() { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length; }
expectEqual(kvn.exec("StartRecording"), "", "StartRecording");
kvn.sleep(600);
expectEqual(kvn.exec("StopRecording"), "", "StopRecording");
waitFor(function () { return finished() > 0; }, 20000, "the recording finished");

expectEqual(kvn.exec("DeckLinkCameraNumber", K, "255"), "Value = camera number 1-254 (0 or empty = none)", "255");
expectEqual(kvn.exec("DeckLinkCameraNumber", K, "7"), "", "camera number 7");
expectEqual(kvn.exec("SavePreset", "", "SHOW.KAVR"), "", "SavePreset");
kvn.log("expect-jq SHOW.KAVR .state.ext.sdiCameras == {\"" + K + "\": 7}");
kvn.log("expect-jq data/settings.json .ext.decklink.sdi.tcStart == \"10:00:00;00\" and .ext.decklink.sdi.tcMode == \"Free Run\"");
"sdi functions ok";
