// Zoom Setup with the stand-in plug-in: it opens for the first Zoom input
// the Add Input dialog adds; an invite pasted from the
// clipboard fills the meeting, a bad Meeting ID is refused, Connect stores
// the set-up in every Zoom input and joins, an empty name is "Kavren".
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna --record record.jsonl
function zoom() { return JSON.parse(kvn.route("zoom")); }
var S = "Zoom Setup";
kvn.openInputSelectModeless("Zoom");
waitFor(function () { return kvn.listItems("Input Select") !== ""; }, 5000, "the Add Input dialog");
expectTrue(kvn.clickButton("Input Select", "OK"), "OK");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, 5000, "Zoom Setup opens for the first Zoom input");
var a = zoom().inputs[0].key;
var b = kvn.addInput("Zoom");

// Nothing on the clipboard yet.
expectTrue(kvn.clickButton(S, "Paste Invite Link"), "Paste Invite Link");
expectTrue(kvn.widgetTexts(S).indexOf("No Zoom invite link on the clipboard.") >= 0, "no link: " + kvn.widgetTexts(S));

// The invite goes to the clipboard through the name field (copied there).
var invite = "https://zoom.us/j/85012345678?pwd=AbC.1-x Passcode: 654321";
expectTrue(kvn.typeInto(S, "", invite, "stay"), "typed the invite");
kvn.key(S, "A", "ctrl");
kvn.key(S, "C", "ctrl");
waitFor(function () { return kvn.clipboard().indexOf(invite) >= 0; }, 3000, "on the clipboard: " + kvn.clipboard());
kvn.key(S, "Delete");
expectTrue(kvn.clickButton(S, "Paste Invite Link"), "Paste Invite Link");
var t = kvn.widgetTexts(S);
expectTrue(t.indexOf("QLineEdit: 85012345678") >= 0 && t.indexOf("QLineEdit: 654321") >= 0, "filled: " + t);

expectTrue(kvn.typeInto(S, "85012345678", "12345678", "stay"), "an 8-digit ID");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
expectTrue(kvn.widgetTexts(S).indexOf("The Meeting ID is 9 to 11 digits.") >= 0, "refused: " + kvn.widgetTexts(S));
expectTrue(kvn.typeInto(S, "12345678", "850-1234-5678", "stay"), "a good ID");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
waitFor(function () { return kvn.widgetTexts(S) === ""; }, 3000, "closed after Connect");
var inputs = zoom().inputs;
expectEqual(inputs.map(function (i) { return i.params.meeting.id; }), ["85012345678", "85012345678"], "every Zoom input");
expectEqual(input(inputs[0].key).source.params.meeting.password, "654321", "the passcode");
expectEqual(inputs[0].params.meeting.password, "***", "masked on the route");
expectEqual(inputs[0].params.meeting.name, "Kavren", "an empty name stored as Kavren");
waitFor(function () { return zoom().state === "connected"; }, 15000, "the session connects: " + kvn.route("zoom"));
expectEqual(kvn.inputMenu(a, "Zoom Setup"), "Zoom Setup\u2026", "the menu item opens it again");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, 5000, "opened from the menu");
kvn.snapshotWindow(S, "setup.png");
"ok";
