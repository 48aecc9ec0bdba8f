// The Zoom items of a Zoom input's menu in a simulated meeting (the
// stand-in plug-in): "Connect" enabled only while idle, "Disconnect" and
// the self mute while connected (each shown disabled otherwise, so that no
// entry moves), none of them on another input; "Meeting Settings"
// edits the set-up every Zoom input shares and the meeting gets it live;
// the input's own options (participant, video type, resolution, sound).
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna,Ben,Anna --share Anna --record record.jsonl
function zoom() { return JSON.parse(kvn.route("zoom")); }
function received(t) {
    return jsonLines("record.jsonl")
        .filter(function (m) { return m.t === t; });
}
function meeting(key) {
    var input = zoom().inputs.filter(function (i) { return i.key === key; })[0];
    return input.params.meeting || {};
}

var a = kvn.addInput("Zoom", JSON.stringify({params: {meeting: {type: "Join", id: "123456789", password: "pw"}}}));
var b = kvn.addInput("Zoom");
var colour = kvn.addInput("Colour");
expectEqual(kvn.inputMenu(colour, "Connect"), "", "no Zoom items on another input");
expectEqual(kvn.inputMenu(colour, "Meeting Settings/Capture Mode"), "", "no Meeting Settings on another input");
expectEqual(kvn.inputMenu(a, "Disconnect"), "Disconnect (disabled)", "idle: Disconnect disabled");
expectEqual(kvn.inputMenu(a, "Mute Self"), "Mute Self (disabled)", "idle: Mute Self disabled");
expectEqual(kvn.inputMenu(a, "Connect"), "Connect", "idle: Connect");
waitFor(function () { return zoom().state === "connected"; }, 15000, "connected: " + kvn.route("zoom"));
expectEqual(kvn.inputMenu(b, "Connect"), "Connect (disabled)", "connected: Connect disabled");
expectEqual(kvn.inputMenu(b, "Unmute Self"), "Unmute Self (disabled)", "unmuted: Unmute Self disabled");
expectEqual(kvn.inputMenu(b, "Mute Self"), "Mute Self", "connected: Mute Self");
waitFor(function () { return zoom().mutedSelf === true; }, 5000, "muted: " + kvn.route("zoom"));
expectEqual(kvn.inputMenu(b, "Mute Self"), "Mute Self (disabled)", "muted: Mute Self disabled");
expectEqual(kvn.inputMenu(b, "Unmute Self"), "Unmute Self", "muted: Unmute Self");
waitFor(function () { return zoom().mutedSelf === false; }, 5000, "unmuted: " + kvn.route("zoom"));

// Capture Mode from one input's menu: every Zoom input, and the meeting.
expectEqual(kvn.inputMenu(a, "Meeting Settings/Capture Mode/Streaming"),
            "Meeting Settings / Capture Mode / Streaming", "Capture Mode ▸ Streaming");
expectEqual([meeting(a).capture, meeting(b).capture], ["Streaming", "Streaming"], "stored in every Zoom input");
waitFor(function () {
    return received("capture").some(function (m) { return JSON.stringify(m) === '{"mode":"Streaming","t":"capture"}'; });
}, 5000, "the plug-in got the capture mode: " + JSON.stringify(received("capture")));

// With noise removal the three toggles are shown but disabled; with the
// original sound they toggle.
kvn.inputMenu(b, "Meeting Settings/Microphone Mode/Noise removal");
expectEqual(meeting(a).originalSound, false, "noise removal");
var stereo = meeting(a).stereo;
expectEqual(kvn.inputMenu(b, "Meeting Settings/Microphone Mode/Stereo audio"),
            "Meeting Settings / Microphone Mode / Stereo audio (disabled)", "disabled with noise removal");
expectEqual(meeting(a).stereo, stereo, "a disabled toggle changes nothing");
kvn.inputMenu(b, "Meeting Settings/Microphone Mode/Original sound");
expectEqual(meeting(a).originalSound, true, "original sound");
expectEqual(kvn.inputMenu(b, "Meeting Settings/Microphone Mode/Stereo audio"),
            "Meeting Settings / Microphone Mode / Stereo audio", "enabled with original sound");
expectEqual(meeting(a).stereo, !stereo, "stereo toggled");
kvn.inputMenu(a, "Meeting Settings/Black Screen");
expectEqual(meeting(b).blackCards, true, "black cards for every input");

// The Zoom Manager: the participants, the chat, self mute.
var M = "Zoom Manager";
kvn.openDialog("zoomManager");
waitFor(function () { return kvn.viewRows(M).split("||")[0] === "Kavren|Anna|Ben|Anna"; }, 5000,
        "the participant rows: " + kvn.viewRows(M));
expectTrue(kvn.widgetTexts(M).indexOf("Meeting 123456789") >= 0, "the header: " + kvn.widgetTexts(M));
expectTrue(kvn.typeInto(M, "", "hello all", "return"), "typed into the chat line");
waitFor(function () {
    return received("chat").some(function (m) { return JSON.stringify(m) === '{"t":"chat","text":"hello all","to":0}'; });
}, 5000, "the chat reached the meeting: " + JSON.stringify(received("chat")));
waitFor(function () { return /\d\d:\d\d  Kavren: hello all/.test(kvn.viewRows(M).split("||")[1]); }, 5000,
        "the chat box: " + kvn.viewRows(M));
expectTrue(kvn.clickButton(M, "Mute Self"), "Mute Self");
waitFor(function () { return kvn.dumpWidgets(M, 8).indexOf("'Unmute Self'") >= 0; }, 5000,
        "the button follows: " + kvn.dumpWidgets(M, 8));
expectTrue(kvn.clickButton(M, "Unmute Self"), "Unmute Self");
waitFor(function () { return zoom().mutedSelf === false; }, 5000, "unmuted from the Manager");
kvn.snapshotWindow(M, "manager.png");
expectTrue(kvn.clickButton(M, "Close"), "Close");

// The input's own options.
function params(key) { return zoom().inputs.filter(function (i) { return i.key === key; })[0].params; }
waitFor(function () { return zoom().participants.length >= 3; }, 5000, "participants: " + kvn.route("zoom"));
expectEqual(kvn.inputMenu(b, "Participant Source/Kavren"), "", "the program itself is not listed");
expectEqual(kvn.inputMenu(b, "Participant Source/Ben"), "Participant Source / Ben", "Ben");
expectEqual(params(b).participant, "Ben", "Ben stored");
expectEqual(kvn.inputMenu(b, "Participant Source/First Participant"), "Participant Source / First Participant",
            "First Participant");
expectEqual(params(b).participant, "", "the first participant again");
kvn.patchInput(b, JSON.stringify({source: {params: {participant: "Zed"}}}));
expectEqual(kvn.inputMenu(b, "Participant Source/Zed"), "Participant Source / Zed (not in the meeting)",
            "a name not in the meeting");
expectEqual(params(b).participant, "Zed", "choosing it changes nothing");
expectEqual(kvn.inputMenu(a, "Video Type/Screen Share"), "Video Type / Screen Share", "Screen Share");
expectEqual(params(a).data, "Share", "data Share");
waitFor(function () { return received("sub").some(function (m) { return m.kind === "share"; }); }, 5000,
        "a share subscription: " + JSON.stringify(received("sub")));
expectEqual(kvn.inputMenu(a, "Max Participant Resolution/360P"), "Max Participant Resolution / 360P", "360P");
expectEqual(params(a).resolution, "360P", "resolution");
expectEqual(kvn.inputMenu(a, "Audio Source/Mixed"), "Audio Source / Mixed", "Mixed");
expectEqual(kvn.inputMenu(a, "Audio Source/Language/Original Audio"), "Audio Source / Language / Original Audio",
            "the language submenu");
expectEqual([params(a).audio, params(a).language], ["Mixed", ""], "the sound and its language");

// The input's "Zoom" tab shows the same options and sets them.
// (by number: the title follows the participant shown)
var B = "Input: " + zoom().inputs.filter(function (i) { return i.key === b; })[0].number + " ";
kvn.patchInput(b, JSON.stringify({source: {params: {participant: ""}}}));
kvn.openInputSettings(b, "Zoom");
waitFor(function () { return kvn.comboItems(B, 0) === "*First Participant|Anna|Ben"; }, 5000,
        "the participants once each: " + kvn.comboItems(B, 0));
expectEqual([kvn.comboItems(B, 1), kvn.comboItems(B, 3), kvn.comboItems(B, 4)],
            ["*Video|Share|Auto", "*Isolated|Mixed|Share", "*Original Audio|English|German"], "the defaults");
expectTrue(kvn.widgetTexts(B).indexOf("Connected") >= 0, "the status line: " + kvn.widgetTexts(B));
expectTrue(kvn.clickButton(B, "Zoom Manager"), "the tab's Zoom Manager");
waitFor(function () { return kvn.widgetTexts("Zoom Manager") !== ""; }, 5000, "the Manager from the tab");
kvn.clickButton("Zoom Manager", "Close");
expectTrue(kvn.pickCombo(B, 1, 1), "Video Type Share");
expectEqual(params(b).data, "Share", "stored from the tab");
expectTrue(kvn.pickCombo(B, 0, 2), "Ben from the tab");
expectEqual(params(b).participant, "Ben", "Ben from the tab");
kvn.patchInput(b, JSON.stringify({source: {params: {audio: "Mixed"}}}));
waitFor(function () { return kvn.comboItems(B, 3) === "Isolated|*Mixed|Share"; }, 3000,
        "the tab follows the store: " + [0, 1, 2, 3, 4, 5, 6].map(function (n) { return kvn.comboItems(B, n); }).join(" ; "));
expectEqual(kvn.exec("RemoveInput", b), "", "the input removed while its tab is open");
// Its settings window closes with it (the tab's own handling of a removed
// input is a unit test's: window_refresh_test.cpp).
waitFor(function () { return kvn.widgetTexts(B) === ""; }, 3000, "the removed input's settings closed");
expectEqual(zoom().inputs.length, 1, "nothing stored for a removed input");

expectEqual(kvn.inputMenu(a, "Disconnect"), "Disconnect", "Disconnect");
waitFor(function () { return zoom().state === "idle"; }, 10000, "left: " + kvn.route("zoom"));
expectEqual(kvn.inputMenu(a, "Connect/"), "", "Connect has no submenu");

// Add Input ▸ Zoom: the SDK-less stand-in is said so; the new input takes
// over the meeting the Zoom inputs share.
var D = "Input Select";
kvn.openInputSelectModeless("Zoom");
waitFor(function () { return kvn.widgetTexts(D).indexOf("This Zoom Plugin has no Zoom SDK: only simulated test meetings work.") >= 0; },
        5000, "the Zoom page: " + kvn.widgetTexts(D));
expectTrue(kvn.widgetTexts(D).indexOf("no Zoom SDK (simulated meetings only)") >= 0, "the plug-in line: " + kvn.widgetTexts(D));
var before = zoom().inputs.length;
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return zoom().inputs.length === before + 1; }, 5000, "a Zoom input added");
var added = zoom().inputs[before];
expectEqual(added.params.meeting.id, "123456789", "the shared meeting copied");
"ok";
