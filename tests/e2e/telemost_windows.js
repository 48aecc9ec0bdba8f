// netns: meet
// time-limit: 60
// The shared meeting windows with the Telemost module's texts against the
// sandbox's fake Telemost (telemost_windows.peers.sh): the Add Input page
// after Zoom joining from a pasted invitation, Telemost Setup's clipboard
// text, the Manager's "Connection" column with a poor rating drawn in
// #E0A030 and its status pieces, the one checked "Mixed" and the tab.
function telemost() { return JSON.parse(kvn.route("telemost")); }
function has(text, part, what) { expectTrue(text.indexOf(part) >= 0, what + ": " + text); }
var D = "Input Select", S = "Telemost Setup", M = "Telemost Manager";

kvn.openInputSelectModeless("Telemost");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog");
var kinds = kvn.listItems(D).split("||")[0].split("|").map(function (k) { return k.replace(/^\*/, ""); });
expectEqual(kinds[kinds.indexOf("Zoom") + 1], "Telemost", "listed right after Zoom: " + kinds);
kvn.setClipboard("Telemost: https://telemost.yandex.ru/j/12345678901 see you");
waitFor(function () { return kvn.clipboard().indexOf("12345678901") >= 0; }, "the invitation on the clipboard");
expectTrue(kvn.clickButton(D, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(D), "QLineEdit: https://telemost.yandex.ru/j/12345678901", "the link alone");
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return kvn.listItems(D) === ""; }, "the dialog closes");
waitFor(function () { return telemost().state === "connected"; }, "connected: " + kvn.route("telemost"), 10000);
var key = telemost().inputs[0].key;
expectEqual(telemost().inputs[0].params.meeting.link, "https://telemost.yandex.ru/j/12345678901", "the stored link");

// Setup: its clipboard text; the open window raised, not doubled.
kvn.openDialog("telemostSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "Telemost Setup");
kvn.setClipboard("nothing here");
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(S), "No Telemost link on the clipboard.", "no link on the clipboard");
has(kvn.widgetTexts(S), "QLineEdit: https://telemost.yandex.ru/j/12345678901", "the field kept");
expectEqual(kvn.inputMenu(key, "Telemost Setup"), "Telemost Setup\u2026", "the menu item");
expectEqual(kvn.windows().split("|").filter(function (w) { return w === S; }).length, 1, "one Telemost Setup");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");

// The Manager: the rating of the program and of Anna.
kvn.writeFile("telemost-poor", "");
kvn.writeFile("telemost-poor-anna", "");
waitFor(function () {
    var t = telemost();
    return t.network === "POOR" && t.participants.some(function (p) { return p.name === "Anna" && p.network === "POOR"; });
}, "the ratings: " + kvn.route("telemost"), 10000);
expectEqual(kvn.exec("TelemostManagerShowHide"), "", "TelemostManagerShowHide");
waitFor(function () { return kvn.viewRows(M).indexOf("Anna") >= 0; }, "Anna listed: " + kvn.viewRows(M));
has(kvn.widgetTexts(M), "  \u00b7  Meeting 12345678901  \u00b7  connection: Poor", "the status pieces");
kvn.sleep(400);  // one refresh of the Manager
var rows = kvn.viewRows(M).split("|");
var tree = rectOf(M, "QTreeWidget");
kvn.snapshotWindow(M, "manager.png");
var anna = tree.y + 26 + 16 * rows.indexOf("Anna");  // rows of 16 px under a header of 26
// The fifth column: 100 px from 400 px into the tree, the name column stretched to 200.
kvn.log("expect-text manager.png " + [tree.x + 498, tree.y, 104, 26].join(",") + " Connection");
kvn.log("expect-colour manager.png " + [tree.x + 500, anna, 100, 16].join(",") + " #E0A030 16");
kvn.log("expect-text manager.png " + [tree.x + 498, anna - 2, 104, 20].join(",") + " Poor");

// One mix on every input: the Audio Source submenu's one "Mixed".
expectEqual(kvn.inputMenu(key, "Audio Source/Mixed"), "Audio Source / Mixed", "Audio Source holds Mixed");
expectEqual(kvn.inputMenu(key, "Audio Source/Isolated"), "", "and nothing else");
kvn.openInputSettings(key, "Telemost");
var tab = "";
waitFor(function () {
    tab = kvn.windows().split("|").filter(function (w) { return w.indexOf("Input: ") === 0; })[0] || "";
    for (var n = 0; tab && n < 12; ++n)
        if (kvn.comboItems(tab, n) === "*Mixed")
            return true;
    return false;
}, "the Telemost tab's audio: " + kvn.windows());
has(kvn.widgetTexts(tab), "every Telemost input carries that mix", "the tab's note");
expectEqual(kvn.exec("TelemostLeaveMeeting"), "", "leave");
"telemost windows: " + telemost().text;
