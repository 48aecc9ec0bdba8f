// The SDI windows driven as an operator would, judged by their widgets'
// texts, the functions they ran (the harness's "calls"), settings.json and
// the show: SDI Data Out (its settings section and actions, first with no
// DeckLink output, then with an output's SDI record started by the test
// hook "sdiOutput"), Blackmagic Camera Control, and the SDI Data page of a
// DeckLink input fed by "sdiFeed".
var OUT = "SDI Data Out", CAM = "Blackmagic Camera Control";
function text(window, name) { return kvn.widgetProperty(window, name, "text"); }
function style(window, name) { return kvn.widgetProperty(window, name, "styleSheet"); }
function count(title) { return kvn.windows().split("|").filter(function (t) { return t === title; }).length; }
function calls() { return JSON.parse(kvn.hook("calls")); }
function lastCall() { var c = calls(); return c.length ? [c[c.length - 1].Function, c[c.length - 1].Value] : []; }
function stored() {
    var ext = JSON.parse(kvn.readFile("data/settings.json")).ext || {};
    return (ext.decklink || {}).sdi || {};
}
function live() { return JSON.parse(kvn.settings()).ext.decklink.sdi; }
// Pastes `value` into the line named `name` and presses Return.
function enter(window, name, value) {
    kvn.setClipboard(value);
    expectTrue(kvn.setFocusTo(window, name), "the line " + name);
    expectTrue(kvn.key(window, "A", "ctrl") && kvn.key(window, "V", "ctrl"), "pasted into " + name);
    expectTrue(kvn.key(window, "Return"), "Return in " + name);
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
// Stored values no item has: the first item shows and nothing is written.
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: {tcMode: "Sometimes", hdr: "Purple", afd: "77"}}}}));
kvn.hook("calls.record");

// --- SDI Data Out, with no output ---
kvn.openDialog("sdiData");
waitFor(function () { return count(OUT) === 1; }, "the window: " + kvn.windows());
kvn.openDialog("sdiData");
expectEqual(count(OUT), 1, "a second open raises the same window");
[[0, "Off"], [3, "Off"], [4, "Off"]].forEach(function (c) {
    expectEqual(kvn.comboItems(OUT, c[0]).split("|").filter(function (i) { return i[0] === "*"; }), ["*" + c[1]],
                "combo " + c[0] + " shows its first item");
});
expectEqual([live().tcMode, live().hdr, live().afd], ["Sometimes", "Purple", "77"], "nothing written");
kvn.closeWindows();
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: {tcMode: "Time of Day", hdr: "Off", afd: "Off"}}}}));
kvn.openDialog("sdiData");
waitFor(function () { return count(OUT) === 1; }, "the window again");
expectEqual(kvn.comboItems(OUT, 0).split("|")[1], "*Time of Day", "reopened on the settings as they are now");

waitFor(function () { return text(OUT, "sdiOutputStatus") === "No DeckLink output running (External with a DeckLink renderer)."; },
        2000, "the output status: " + text(OUT, "sdiOutputStatus"));
expectTrue(/^\d\d:\d\d:\d\d:\d\d$/.test(text(OUT, "sdiLiveTimecode")), "the live timecode: " + text(OUT, "sdiLiveTimecode"));
enter(OUT, "sdiCaption", "HELLO");
expectEqual(text(OUT, "sdiCaptionResult"), "No DeckLink output is running (External with a DeckLink renderer)", "the error");
expectTrue(style(OUT, "sdiCaptionResult").indexOf("#B00020") >= 0, "in red: " + style(OUT, "sdiCaptionResult"));
expectEqual(text(OUT, "sdiCaption"), "", "the caption line cleared");

// Settings written at once.
expectTrue(kvn.click(OUT, "Teletext subtitles (OP-47), page"), "the teletext box");
waitFor(function () { return stored().teletext === true; }, 2000, "teletext in settings.json: " + JSON.stringify(stored()));
var afdItems = kvn.comboItems(OUT, 3).split("|");
expectEqual(afdItems.indexOf("9 \u2014 4:3 (centre)"), 2, "the AFD items: " + afdItems.join(", "));
expectTrue(kvn.pickCombo(OUT, 3, 2), "AFD 9");
waitFor(function () { return stored().afd === "9"; }, 2000, "AFD in settings.json: " + JSON.stringify(stored()));
// A Start that is no timecode is not stored; Set Now with a good one jams.
enter(OUT, "sdiStart", "25:61:00:00");
expectEqual(text(OUT, "sdiStart"), "25:61:00:00", "the bad start typed");
expectEqual(live().tcStart, "00:00:00:00", "not stored");
enter(OUT, "sdiStart", "10:00:00:00");
expectEqual(live().tcStart, "10:00:00:00", "stored");
expectTrue(kvn.click(OUT, "Set Now"), "Set Now");
expectEqual(lastCall(), ["DeckLinkTimecodeSet", "10:00:00:00"], "the jam");
expectEqual(kvn.comboItems(OUT, 0).split("|")[3], "*Free Run", "the source shown after Set Now");
expectEqual(text(OUT, "sdiTimecodeResult"), "Sent: DeckLinkTimecodeSet 10:00:00:00", "in green");
expectTrue(style(OUT, "sdiTimecodeResult").indexOf("#0A7A0A") >= 0, "green");

// --- With an output's record ---
expectEqual(kvn.hook("sdiOutput", JSON.stringify({index: 0, device: "Test Card", caps: {ancillary: true}})), "started",
            "an output");
waitFor(function () { return /^External Test Card: timecode /.test(text(OUT, "sdiOutputStatus")); }, 2000,
        "its status: " + text(OUT, "sdiOutputStatus"));
enter(OUT, "sdiCaption", "HELLO");
expectEqual(lastCall(), ["DeckLinkCaption", "HELLO"], "the caption ran");
expectEqual(text(OUT, "sdiCaptionResult"), "Sent: DeckLinkCaption HELLO", "sent");
expectTrue(kvn.click(OUT, "Start Break"), "Start Break");
expectEqual(lastCall(), ["DeckLinkSpliceStart", "30,4000"], "the break");
expectTrue(kvn.click(OUT, "End Break"), "End Break");
expectEqual(lastCall(), ["DeckLinkSpliceEnd", "0,4000"], "its end");

// --- Blackmagic Camera Control ---
var A = input(show().inputs[1].key).key;
kvn.patchInput(A, JSON.stringify({title: "Cam A"}));
kvn.addInput("Colour", '{"colour":"#203040"}');
var K = kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:Camera Deck#1", deviceLabel: "Camera Deck"}));
var B = kvn.addInput("Colour", '{"colour":"#304050"}');
kvn.patchInput(B, JSON.stringify({title: "Cam B"}));
var N = kvn.addInput("NDI", "{}");
expectEqual([input(A).number, input(B).number], [2, 5], "the numbers of Cam A and Cam B");
expectEqual(kvn.exec("DeckLinkCameraNumber", A, "3"), "", "Cam A is camera 3");
expectEqual(kvn.exec("DeckLinkCameraNumber", B, "3"), "", "Cam B too");
kvn.openDialog("cameraControl");
waitFor(function () { return count(CAM) === 1; }, "the camera window");
kvn.openDialog("cameraControl");
expectEqual(count(CAM), 1, "one camera window");
var cameras = kvn.comboItems(CAM, 0).split("|");
expectEqual([cameras[0], cameras[1], cameras[3]], ["All cameras", "*Camera 1", "Camera 3 \u2014 2 Cam A \u2014 5 Cam B"],
            "the cameras");
expectTrue(kvn.pickCombo(CAM, 0, 0), "All cameras");
expectTrue(kvn.click(CAM, "Bars 10 s"), "Bars 10 s");
expectEqual(lastCall(), ["DeckLinkCameraControl", "All ColorBars 10"], "bars");
expectTrue(kvn.click(CAM, "Reset Colour"), "Reset Colour");
expectEqual(lastCall(), ["DeckLinkCameraControl", "All ColorReset"], "reset");
expectTrue(kvn.pickCombo(CAM, 0, 1), "Camera 1");
// The Iris slider moved from 0.50 to 0.80 over 300 ms.
kvn.hook("calls.record");
expectTrue(kvn.setFocusTo(CAM, "QSlider", 0), "the Iris slider");
var dragStart = Date.now();
for (var step = 0; step < 30; ++step) {
    kvn.key(CAM, "PgUp");
    kvn.sleep(10);
}
var dragMs = Date.now() - dragStart;  // 300 ms on an idle machine, more on a busy one
kvn.sleep(150);
var iris = calls().filter(function (c) { return / Iris /.test(c.Value); });
// At most one command per 60 ms of the drag (about five), not one per
// step. A loaded machine hands the window its key presses in bursts, so the
// script's own clock gives only the upper bound.
expectTrue(iris.length >= 2 && iris.length <= Math.ceil(dragMs / 60) + 2,
           "at most one command per 60 ms of " + dragMs + " ms: " + JSON.stringify(iris));
expectEqual(iris[iris.length - 1].Value, "1 Iris 0.800", "the last");
enter(CAM, "sdiCameraLine", " ISO 800 ");
expectEqual(lastCall(), ["DeckLinkCameraControl", "1 ISO 800"], "ISO");
enter(CAM, "sdiCameraLine", "Nope");
expectTrue(text(CAM, "sdiCameraStatus").indexOf("Unknown camera parameter Nope") === 0, "its error: " + text(CAM, "sdiCameraStatus"));
expectTrue(kvn.widgetProperty(CAM, "sdiCameraStatus", "styleSheet").indexOf("#B00020") >= 0, "in red");

// --- The SDI Data page of a DeckLink input ---
expectEqual(kvn.hook("sdiFeed", JSON.stringify({key: K, tc: "10:00:00:00", recording: true, ms: 6000})), "feeding",
            "the feed");
kvn.openInputSettings(N, "");
waitFor(function () { return kvn.windows().indexOf("Input") >= 0; }, "the NDI input's settings");
expectEqual(kvn.widgetTexts("Input").indexOf("SDI Data"), -1, "an NDI input has no SDI Data tab");
kvn.closeWindows();
expectEqual(kvn.inputMenu(K, "SDI Data"), "SDI Data (Timecode, Captions, Packets)\u2026", "the card's item");
waitFor(function () { return text("Input", "sdiInputTimecode").substring(0, 7) === "10:00:0"; }, 3000,
        "the page on its tab, following the timecode: " + text("Input", "sdiInputTimecode"));
var seen = text("Input", "sdiInputTimecode");
waitFor(function () { return text("Input", "sdiInputTimecode") !== seen; }, 1000, "the timecode runs");
waitFor(function () { return kvn.widgetProperty("Input", "sdiInputCamRec", "toolTip") === "The camera records"; }, 1000,
        "CAM REC: " + kvn.widgetProperty("Input", "sdiInputCamRec", "toolTip"));
expectEqual(kvn.hook("sdiFeed", JSON.stringify({key: K, tc: "10:01:00:00", recording: false, ms: 3000})), "feeding",
            "the camera stops recording");
waitFor(function () { return kvn.widgetProperty("Input", "sdiInputCamRec", "toolTip") === "The camera does not record"; },
        2000, "CAM REC follows the flag");
expectEqual(input(K).source.params === undefined || input(K).source.params === null, true, "no params yet");
expectTrue(kvn.click("Input", "Grey CAM REC blinks"), "Grey CAM REC blinks");
expectEqual(input(K).source.params, {sdiTileCamRecBlink: true}, "the params");

// The input deleted while its page is open: the page says so, its controls change nothing.
var inputs = show().inputs.length;
expectEqual(kvn.exec("RemoveInput", K), "", "the input removed");
waitFor(function () { return text("Input", "sdiInputSignal") === "" || text("Input", "sdiInputSignal") === "Not capturing."; },
        2000, "the page of a removed input: " + text("Input", "sdiInputSignal"));
if (text("Input", "sdiInputSignal") !== "") {
    expectTrue(kvn.click("Input", "Grey CAM REC blinks"), "the box of a removed input");
    kvn.sleep(100);
}
expectEqual([show().inputs.length, input(K)], [inputs - 1, null], "nothing comes back");
"sdi windows ok";
