// netns: meet
// time-limit: 90
// The shared meeting windows with the Jitsi module's texts against the
// meeting sandbox (meeting_windows.peers.sh: Alice speaking on her red
// camera with 440 Hz, Bob on his green camera with 660 Hz, sharing too):
// Jitsi Setup with and without an input, the Add Input page pasting an
// invitation and joining, the Manager's rows and green speaking row, a
// participant added as a new input, the card menu by state, and the tab's
// Audio Source. Judged outside: tesseract on window grabs, ffmpeg pixels,
// jq on the saved preset, the warning box's text (meeting_windows.check.sh).
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}, display: {outputSize: "1280x720"}}));
function jitsi() { return JSON.parse(kvn.route("jitsi")); }
function jitsiInput(key) { return jitsi().inputs.filter(function (i) { return i.key === key; })[0]; }
function keys() { return jitsi().inputs.map(function (i) { return i.key; }); }
function meter(key) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = /meterF1="([^"]*)"/.exec(tag);
    return found ? Number(found[1]) : -1;
}
function has(text, part, what) { expectTrue(text.indexOf(part) >= 0, what + ": " + text); }
var S = "Jitsi Setup", M = "Jitsi Manager", D = "Input Select";

var colour = kvn.addInput("Colour");

// --- Jitsi Setup without a Jitsi input: the defaults; Connect refused ---
kvn.openDialog("jitsiSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "Jitsi Setup opens");
var t = kvn.widgetTexts(S);
has(t, "QLineEdit: \n", "an empty link");
has(t, "QLineEdit: Kavren", "the name");
has(t, "QCheckBox [x]: Media past a VPN", "VPN route on");
has(t, "QCheckBox [ ]: Black screen", "black screen off");
function current(title, n) {
    return kvn.comboItems(title, n).split("|").filter(function (i) { return i[0] === "*"; })[0];
}
expectEqual([0, 1, 2].map(function (n) { return current(S, n); }), ["*720P", "*Output 1", "*Master"], "the defaults");
expectEqual(kvn.comboItems(S, 0), "180P|360P|*720P|1080P", "the resolutions");
kvn.sleep(100);  // fitToScreen runs on the event loop's next turn
kvn.snapshotWindow(S, "setup-defaults.png");
var combos = rects(S, "QComboBox");
var spin = rectOf(S, "QSpinBox");
// Each with its caption, but the audio source alone (tesseract reads it so).
[[combos[0], "720P"], [combos[1], "Output 1"], [spin, "1500 kbps"]].forEach(function (c) {
    kvn.log("expect-text setup-defaults.png " + [14, c[0].y - 4, c[0].x + c[0].w - 14, c[0].h + 8].join(",") + " " + c[1]);
});
kvn.log("expect-text setup-defaults.png " + [combos[2].x, combos[2].y + 1, combos[2].w, combos[2].h - 2].join(",") + " Master");
var name = rects(S, "QLineEdit")[1];
kvn.log("expect-text setup-defaults.png " + [name.x - 4, name.y - 4, 200, name.h + 8].join(",") + " Kavren");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
has(kvn.widgetTexts(S), "Paste the meeting link", "no input and no link: the link first");
kvn.openDialog("jitsiSetup");  // again: the same window, unchanged
expectEqual(kvn.windows().split("|").filter(function (w) { return w === S; }).length, 1, "one Jitsi Setup");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
waitFor(function () { return kvn.widgetTexts(S) === ""; }, "closed");

// --- Add Input: the page after Telemost; text without a link is refused ---
kvn.openInputSelectModeless("Jitsi / Kontur Talk");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog");
var kinds = kvn.listItems(D).split("||")[0].split("|").map(function (k) { return k.replace(/^\*/, ""); });
expectEqual(kinds[kinds.indexOf("Telemost") + 1], "Jitsi / Kontur Talk", "listed right after Telemost: " + kinds);
expectTrue(kvn.typeInto(D, "", "hello", "none"), "a field holding hello");
kvn.answerModal("OK", 0);
expectTrue(kvn.clickButton(D, "OK"), "OK");
expectTrue(kvn.listItems(D) !== "", "the dialog stays open");
expectEqual(keys(), [], "nothing added");

// --- A Jitsi input whose stored resolution is not in the list ---
var first = kvn.addInput("Jitsi", JSON.stringify({params: {meeting: {resolution: "999P", name: "<img src=x>"}}}));
// A second one, shown nobody: the tab's Audio Source below.
var nobody = kvn.addInput("Jitsi", JSON.stringify({params: {participant: "Nobody"}}));
kvn.openDialog("jitsiSetup");
try {
    waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "Jitsi Setup again");
} catch (e) {
    throw new Error(e.message + " with " + kvn.windows());
}
has(kvn.widgetTexts(S), "QLineEdit: <img src=x>", "a name with markup as typed");
kvn.setClipboard("no link here");
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(S), "No meeting link on the clipboard.", "the clipboard holds no link");
expectTrue(kvn.typeInto(S, "", "https://meet.kavren.test/Later", "stay"), "a link typed");
expectTrue(kvn.clickButton(S, "Save For Later"), "Save For Later");
waitFor(function () { return kvn.widgetTexts(S) === ""; }, "closed after Save For Later");
expectEqual(jitsi().inputs.map(function (i) { return [i.params.meeting.link, i.params.meeting.resolution]; }),
            [["https://meet.kavren.test/Later", "180P"], ["https://meet.kavren.test/Later", "180P"]],
            "stored in every Jitsi input, 180P");
expectEqual(jitsi().state, "idle", "not joined");

// --- The page pastes an invitation; OK adds an input that joins ---
kvn.setClipboard("Join us: https://meet.kavren.test/BarRoom see you");
waitFor(function () { return kvn.clipboard().indexOf("BarRoom") >= 0; }, "the invitation on the clipboard");
expectTrue(kvn.clickButton(D, "Paste Link"), "Paste Link on the page");
has(kvn.widgetTexts(D), "QLineEdit: https://meet.kavren.test/BarRoom", "the link alone");
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return kvn.listItems(D) === ""; }, "the dialog closes");
var second = keys().filter(function (k) { return k !== first && k !== nobody; })[0];
var joined = waitFor(function () { return jitsi().state === "connected"; }, "connected: " + kvn.route("jitsi"), 5000);
kvn.log("connected " + joined + " ms after OK");
expectEqual(kvn.exec("SavePreset", "", "windows.kavr"), "", "SavePreset");
kvn.log("expect-jq windows.kavr [.state.inputs[] | select(.key == \"" + second + "\")][0].source.params.meeting.link " +
        "== \"https://meet.kavren.test/BarRoom\"");

// --- The card menu by state ---
expectEqual(kvn.inputMenu(second, "Connect"), "Connect (disabled)", "joined: Connect in its place, off");
expectEqual(kvn.inputMenu(second, "Unmute Self"), "Unmute Self (disabled)", "not muted: Unmute Self off");
expectEqual(kvn.inputMenu(second, "Audio Source/Isolated"), "Audio Source / Isolated", "Audio Source");
expectEqual(kvn.inputMenu(second, "Mute Self"), "Mute Self", "Mute Self while connected");
waitFor(function () { return jitsi().mutedSelf; }, "muted");
expectEqual(kvn.inputMenu(second, "Unmute Self"), "Unmute Self", "then Unmute Self");
waitFor(function () { return !jitsi().mutedSelf; }, "unmuted");

// --- The Manager: rows, the room piece, the speaking row in green ---
expectEqual(kvn.exec("JitsiManagerShowHide"), "", "JitsiManagerShowHide");
waitFor(function () { return kvn.viewRows(M).split("|").sort().join(",") === "Alice,Bob"; },
        "Alice and Bob: " + kvn.viewRows(M));
kvn.exec("JitsiManagerShowHide");
expectEqual(kvn.windows().split("|").filter(function (w) { return w === M; }).length, 1, "one Jitsi Manager");
has(kvn.widgetTexts(M), "  \u00b7  Jitsi room BarRoom", "the room piece");
waitFor(function () {
    var j = jitsi();
    return j.participants.some(function (p) { return p.name === "Alice" && p.talking; }) &&
           j.participants.some(function (p) { return p.name === "Bob" && p.share; });
}, "Alice speaking, Bob sharing: " + kvn.route("jitsi"));
// The grab once a refresh of the Manager has written the states judged below.
var states = [["Alice", 1, "On"], ["Alice", 2, "On"], ["Alice", 4, "Speaking"],
              ["Bob", 1, "On"], ["Bob", 2, "On"], ["Bob", 3, "Sharing"]];
expectCells(M, states);
var rows = kvn.viewRows(M).split("|");
var tree = rectOf(M, "QTreeWidget");
kvn.snapshotWindow(M, "manager.png");
// Rows of 16 px under a header of 26 (the fixed test fonts).
var rowOf = function (name) { return [tree.x + 2, tree.y + 25 + 16 * rows.indexOf(name), tree.w - 4, 18].join(","); };
// A cell: the name column stretches to 200 px here, the others are 100 wide.
var cell = function (name, column, text) {
    var r = rowOf(name).split(",").map(Number);
    var x = column === 0 ? tree.x + 2 : tree.x + 200 + 100 * (column - 1);
    var box = column === 0 ? [x, r[1], 190, r[3]] : [x - 2, r[1] - 2, 104, r[3] + 4];
    kvn.log("expect-text manager.png " + box.join(",") + " " + text);
};
// The names are the view's own (viewRows); tesseract reads the states.
states.forEach(function (c) {
    cell(c[0], c[1], c[2]);
});
kvn.log("expect-colour manager.png " + rowOf("Alice") + " #39C46A 12");
kvn.log("expect-text manager.png " + [tree.x, 0, tree.w, tree.y].join(",") + " room BarRoom");

// "Add as New Input" on Bob: a Jitsi input titled Bob showing his picture.
var bobAt = rowOf("Bob").split(",").map(Number);
kvn.capturePopup("", 300, "Add as New Input");
kvn.mouse(M, bobAt[0] + 40, bobAt[1] + 9, "menu");
waitFor(function () { return keys().length === 4; }, "a fourth Jitsi input");
var bob = keys()[3];
waitFor(function () { return input(bob).title === "Bob" && jitsiInput(bob).frames > 5; }, "Bob's input: " + kvn.route("jitsi"));
expectTrue(kvn.saveView("Input " + input(bob).number, "bob.png"), "saving Bob's view");
kvn.log("expect-pixel bob.png 640,360 #00FF00 24");
// "Show on Input" lists only Jitsi inputs, as "number title": the colour
// input is not there (the check finds "[popup]  -"), the first Jitsi input is.
kvn.capturePopup("", 300, input(colour).number + " " + input(colour).title);
kvn.mouse(M, bobAt[0] + 40, bobAt[1] + 9, "menu");
kvn.capturePopup("", 300, input(first).number + " " + input(first).title);
kvn.mouse(M, bobAt[0] + 40, bobAt[1] + 9, "menu");
waitFor(function () { return jitsiInput(first).params.participant === "Bob"; }, "Bob shown on the first Jitsi input");

// --- The tab's Audio Source: Mixed brings the whole meeting ---
waitFor(function () { return jitsiInput(nobody).audioFrames === 0 && meter(nobody) === 0; },
        "an isolated input without its participant is silent");
kvn.openInputSettings(nobody, "Jitsi");
var tab = "";
function comboWith(items) {
    for (var n = 0; n < 12; ++n)
        if (kvn.comboItems(tab, n).indexOf(items) >= 0)
            return n;
    return -1;
}
waitFor(function () {
    tab = kvn.windows().split("|").filter(function (w) { return w.indexOf("Input: ") === 0; })[0] || "";
    return tab !== "" && comboWith("*Nobody (not in the meeting)") >= 0;
}, "the Jitsi tab, the left participant kept: " + kvn.windows());
var audioCombo = comboWith("*Isolated|Mixed");
expectTrue(audioCombo >= 0, "the Audio Source combo");
expectTrue(kvn.pickCombo(tab, audioCombo, 1), "Mixed");
waitFor(function () { return jitsiInput(nobody).params.audio === "Mixed"; }, "audio written");
waitFor(function () { return meter(nobody) > 0.01; }, "the meeting's sound on the mixed input", 5000);
expectEqual(kvn.inputMenu(nobody, "Audio Source/Mixed"), "Audio Source / Mixed", "the menu shows it");
// The Manager's buttons: Mute Self and back, then Leave Meeting.
expectTrue(kvn.clickButton(M, "Mute Self"), "Mute Self");
waitFor(function () { return jitsi().mutedSelf; }, "muted from the Manager");
waitFor(function () { return kvn.clickButton(M, "Unmute Self"); }, "the button reads Unmute Self");
waitFor(function () { return !jitsi().mutedSelf; }, "unmuted from the Manager");
waitFor(function () { return kvn.clickButton(M, "Leave Meeting"); }, "Leave Meeting");
waitFor(function () { return jitsi().state === "idle"; }, "left from the Manager");
waitFor(function () { return kvn.dumpWidgets(M).indexOf(" 'Connect' ") >= 0; }, "the button reads Connect again");
expectTrue(kvn.clickButton(M, "Close"), "Close");
"meeting windows: " + jitsi().text;
