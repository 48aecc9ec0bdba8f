// The Zoom windows with the stand-in plug-in whose probe answers only when
// the script lets it: the Add Input page opens while the probe runs (the
// GUI thread does not wait for it), says so and then follows its answer;
// Zoom Setup opens for the first Zoom input and joins; the Zoom Manager
// lists Anna and Ben with the inputs showing them, the meeting's chat
// (names with markup shown as typed), sends a line, opens Zoom Setup;
// "Add as New Input" on Ben adds a Zoom input titled "Ben" that shows Ben's
// (blue) camera and "Show on Input" puts another participant on an input;
// the input's Zoom tab names whom it shows. Snapshots of the page, Setup,
// the Manager and the tab: the wordmark's blue where it is drawn and the
// status lines, read by FFmpeg and tesseract (the judge lines below).
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna,Ben --caps-wait probe-answers --record record.jsonl --control control.jsonl
function zoom() { return JSON.parse(kvn.route("zoom")); }
function received(t) {
    return jsonLines("record.jsonl")
        .filter(function (m) { return m.t === t; });
}
var steps = "";
function step(s) {
    steps += JSON.stringify(s) + "\n";
    kvn.writeFile("control.jsonl", steps);
}
// "x,y,w,h" of the named widget in its window.
function rect(title, name) {
    var r = kvn.widgetRect(title, name);
    expectTrue(r !== "", name + " in " + title);
    return r;
}
function judgeText(png, title, name, text) { kvn.log("expect-text " + png + " " + rect(title, name) + " " + text); }
function judgeBlue(png, title) { kvn.log("expect-colour " + png + " " + rect(title, "zoomWordmark") + " #2D8CFF 10"); }
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));

// Add Input ▸ Zoom while the probe still runs, then its answer.
var D = "Input Select";
kvn.openInputSelectModeless("Zoom");
waitFor(function () { return kvn.widgetTexts(D).indexOf("zoom") >= 0; }, 5000, "the Zoom page");
expectTrue(kvn.widgetTexts(D).indexOf("Looking for the Zoom Plugin\u2026") >= 0, "while probing: " + kvn.widgetTexts(D));
kvn.writeFile("probe-answers", "");
waitFor(function () {
    return kvn.widgetTexts(D).indexOf("This Zoom Plugin has no Zoom SDK: only simulated test meetings work.") >= 0;
}, 8000, "the probe's answer: " + kvn.widgetTexts(D));
expectTrue(kvn.widgetTexts(D).indexOf("no Zoom SDK (simulated meetings only)") >= 0, "the plug-in line");
expectTrue(kvn.snapshotWindow(D, "page.png"), "page.png");
judgeBlue("page.png", D);
judgeText("page.png", D, "zoomPluginStatus", "no Zoom SDK (simulated meetings only)");
judgeText("page.png", D, "zoomNote", "only simulated test meetings work");

// OK: the first Zoom input, and Zoom Setup for it.
var S = "Zoom Setup";
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, 5000, "Zoom Setup opens for the first Zoom input");
var a = zoom().inputs[0].key;
var b = kvn.addInput("Zoom", JSON.stringify({params: {participant: "Ben"}}));
expectTrue(kvn.snapshotWindow(S, "setup.png"), "setup.png");
judgeBlue("setup.png", S);
judgeText("setup.png", S, "zoomPluginStatus", "no Zoom SDK (simulated meetings only)");
judgeText("setup.png", S, "zoomLoginStatus", "Not logged in");
kvn.setClipboard("Join: https://zoom.us/j/123456789");
expectTrue(kvn.clickButton(S, "Paste Invite Link"), "Paste Invite Link");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
waitFor(function () { return kvn.widgetTexts(S) === ""; }, 3000, "closed after Connect");
waitFor(function () { return zoom().state === "connected"; }, 15000, "connected: " + kvn.route("zoom"));
expectEqual(zoom().inputs.map(function (i) { return i.params.meeting.id; }), ["123456789", "123456789"],
            "the meeting in both Zoom inputs");

// The Manager: who is shown where, the chat both ways.
var M = "Zoom Manager";
kvn.openDialog("zoomManager");
function row(name) {
    return kvn.tableRows(M).split("\n").map(function (r) { return r.split(" \u00A6 "); })
        .filter(function (cells) { return cells[0] === name; })[0] || [];
}
// (the show starts with a Blank input: the Zoom inputs are not 1 and 2)
var na = String(input(a).number), nb = String(input(b).number);
waitFor(function () { return row("Anna")[4] === na && row("Ben")[4] === nb; }, 5000,
        "Anna on input " + na + ", Ben on input " + nb + ": " + kvn.tableRows(M).split("\n").join(" / ") + " " + kvn.route("zoom"));
step({chat: {from: "Anna", text: "hi"}});
step({join: "<b>Zed</b>"});
step({chat: {from: "<b>Zed</b>", text: "<i>hey</i>"}});
function chat() { return kvn.viewRows(M).split("||")[1].split("|"); }
waitFor(function () { return chat().some(function (l) { return /^\d\d:\d\d  Anna: hi$/.test(l); }); }, 5000,
        "Anna's line: " + kvn.viewRows(M));
waitFor(function () { return chat().indexOf("") < 0 && chat().some(function (l) { return / {2}<b>Zed<\/b>: <i>hey<\/i>$/.test(l); }); },
        5000, "markup shown as typed: " + kvn.viewRows(M));
waitFor(function () { return row("<b>Zed</b>").length === 5; }, 5000, "the row as typed: " + kvn.tableRows(M).split("\n").join(" / "));
expectTrue(kvn.typeInto(M, "", "hello all", "stay"), "typed into the chat line");
expectTrue(kvn.clickButton(M, "Send"), "Send");
waitFor(function () {
    return received("chat").some(function (m) { return JSON.stringify(m) === '{"t":"chat","text":"hello all","to":0}'; });
}, 5000, "the chat reached the meeting: " + JSON.stringify(received("chat")));
expectTrue(kvn.widgetTexts(M).indexOf("Meeting 123456789") >= 0, "the header: " + kvn.widgetTexts(M));
expectTrue(kvn.clickButton(M, "Zoom Setup"), "the Manager's Zoom Setup");
waitFor(function () { return kvn.widgetTexts(S).indexOf("QLineEdit: 123456789") >= 0; }, 5000,
        "Zoom Setup with the shared meeting: " + kvn.widgetTexts(S));
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
waitFor(function () { return kvn.widgetTexts(S) === ""; }, 3000, "Setup closed");
expectTrue(kvn.snapshotWindow(M, "manager.png"), "manager.png");
judgeText("manager.png", M, "zoomHeader", "Meeting 123456789");

// "Add as New Input" on Ben.
var at = kvn.listItemAt(M, "Ben").split(",").map(Number);
expectEqual(at.length, 2, "Ben's row: " + kvn.listItemAt(M, "Ben"));
kvn.capturePopup("", 0, "Add as New Input");
kvn.mouse(M, at[0], at[1], "menu");
waitFor(function () { return zoom().inputs.length === 3; }, 5000, "a third Zoom input: " + kvn.route("zoom"));
var added = zoom().inputs[2];
expectEqual([input(added.key).title, added.params.participant, added.params.meeting.id], ["Ben", "Ben", "123456789"],
            "titled Ben, showing Ben, in the meeting");
waitFor(function () { var i = zoom().inputs[2]; return i.participant === "Ben" && i.frames > 5; }, 8000,
        "Ben's pictures on the new input: " + kvn.route("zoom"));
var both = nb + ", " + input(added.key).number;
waitFor(function () { return row("Ben")[4] === both; }, 5000, "Ben on inputs " + both + ": " + kvn.tableRows(M).split("\n").join(" / "));
expectTrue(kvn.saveView("Input " + input(added.key).number, "ben.png"), "ben.png");
kvn.log("expect-pixel ben.png 640,360 #0000FF 12");
// "Show on Input" puts the participant named with markup on Anna's input.
var z = kvn.listItemAt(M, "<b>Zed</b>").split(",").map(Number);
kvn.capturePopup("", 0, na + " " + input(a).title);
kvn.mouse(M, z[0], z[1], "menu");
waitFor(function () { return zoom().inputs[0].params.participant === "<b>Zed</b>"; }, 5000,
        "Zed on input " + na + ": " + JSON.stringify(zoom().inputs[0].params));
waitFor(function () { return row("<b>Zed</b>")[4] === na; }, 5000, "the Inputs column follows");
expectTrue(kvn.clickButton(M, "Close"), "Close");

// The new input's Zoom tab.
var T = "Input: " + input(added.key).number + " ";
kvn.openInputSettings(added.key, "Zoom");
waitFor(function () { return kvn.widgetTexts(T).indexOf("showing Ben") >= 0; }, 5000, "the tab: " + kvn.widgetTexts(T));
expectEqual(kvn.comboItems(T, 0), "First Participant|Anna|*Ben|<b>Zed</b>", "the participants as typed");
expectTrue(kvn.snapshotWindow(T, "tab.png"), "tab.png");
judgeText("tab.png", T, "zoomStatus", "showing Ben");
"ok";
