// netns: meet
// time-limit: 60
// The shared meeting windows with the MTS Link module's texts against the
// sandbox's fake service and its media server (mtslink_windows.peers.sh):
// MTS Link Setup's checks (the link example with no full stop), Paste Link
// and blank name, the Add Input page after Telemost (Setup 400 ms after an
// input without a link, the join chain 300 ms after one with a link,
// another service's link refused), and, connected to the fake's scripted
// roster (p1 and p2 with cameras, p2 and p3 sharing, p4 without a stream),
// the Manager opened once, its cells and green speaking row, "Add as New
// Input" with p2's picture, "Show on Input", the card menu's eleven items
// while connected, after leaving and after a failure, and the tab's
// connection line.
function mts() { return JSON.parse(kvn.route("mtslink")); }
function requests() {
    return jsonLines("mtslink-fake.jsonl");
}
function has(text, part, what) { expectTrue(text.indexOf(part) >= 0, what + ": " + text); }
function keys() { return mts().inputs.map(function (i) { return i.key; }); }
function count(title) { return kvn.windows().split("|").filter(function (w) { return w === title; }).length; }
var D = "Input Select", S = "MTS Link Setup", M = "MTS Link Manager";
var form = "https://my.mts-link.ru/j/<organizer>/<event>/session/<session>";
var link = "https://mtslink.kavren.test/j/123/456";
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));
function tabWindow() { return kvn.windows().split("|").filter(function (w) { return w.indexOf("Input: ") === 0; })[0] || ""; }

kvn.openDialog("mtslinkSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "MTS Link Setup");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
has(kvn.widgetTexts(S), "Paste the meeting link", "no input and no link: the link first");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
waitFor(function () { return count(S) === 0; }, "closed");

kvn.openInputSelectModeless("MTS Link");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog");
var kinds = kvn.listItems(D).split("||")[0].split("|").map(function (k) { return k.replace(/^\*/, ""); });
expectEqual(kinds.slice(kinds.indexOf("Telemost"), kinds.indexOf("Telemost") + 4),
            ["Telemost", "Jitsi / Kontur Talk", "Teams", "MTS Link"], "after Telemost: " + kinds);
var before = Date.now();
expectTrue(kvn.clickButton(D, "OK"), "OK with no link");
waitFor(function () { return count(S) === 1; }, "MTS Link Setup follows", 3000);
var after = Date.now() - before;
expectTrue(after >= 350, "about 400 ms later: " + after);
var first = keys()[0];
expectEqual([input(first).type, input(first).title], ["MtsLink", "MTS Link"], "the new input");

expectTrue(kvn.clickButton(S, "Connect"), "Connect without a link");
has(kvn.widgetTexts(S) + "\n", "QLabel: Paste the meeting link: " + form + "\n", "the example, no full stop");
kvn.setClipboard("no link at all");
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(S), "No meeting link on the clipboard.", "nothing usable");
kvn.setClipboard("Our webinar: https://MTSLINK.kavren.test//j/123/456/ today");
waitFor(function () { return kvn.clipboard().indexOf("456") >= 0; }, "the invitation on the clipboard");
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(S) + "\n", "QLineEdit: " + link + "\n", "the canonical link alone");
expectTrue(kvn.typeInto(S, "Kavren", "   ", "stay"), "a blank name");
expectTrue(kvn.clickButton(S, "Save For Later"), "Save For Later");
waitFor(function () { return count(S) === 0; }, "closed after Save For Later");
var m = mts().inputs[0].params.meeting;
expectEqual([m.link, m.name, mts().state, requests().length], [link, "Kavren", "idle", 0], "stored, not joined");

// Another service's link refused; the stored link joins 300 ms after OK
// while the meeting is idle.
kvn.openInputSelectModeless("MTS Link");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog again");
has(kvn.widgetTexts(D), "QLineEdit: " + link, "the field starts with the stored link");
expectTrue(kvn.typeInto(D, link, "https://teams.kavren.test/meet/1?p=x", "none"), "a Teams link");
kvn.answerModal("OK", 0);
expectTrue(kvn.clickButton(D, "OK"), "OK");
expectEqual(keys().length, 1, "no input for another service's link");
expectTrue(kvn.typeInto(D, "https://teams.kavren.test/meet/1?p=x", link, "none"), "the stored link");
before = Date.now();
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return requests().length > 0; }, "the join chain starts", 5000);
after = Date.now() - before;
expectTrue(after >= 250, "about 300 ms later: " + after);
expectEqual(requests()[0].path, "/api/event/456", "the event looked up");
expectEqual(keys().length, 2, "the second input");

waitFor(function () { return mts().state === "connected" && mts().participants.length === 4; },
        "connected with the roster: " + kvn.route("mtslink"), 10000);
kvn.writeFile("mtslink-knobs.json", JSON.stringify({speaker: "cam-p1"}));
waitFor(function () { return mts().participants[0].talking; }, "p1 talking: " + kvn.route("mtslink"), 8000);
expectEqual(mts().participants.map(function (p) { return [p.name, p.video, p.muted, p.share, p.talking]; }),
            [["p1", true, false, false, true], ["p2", true, false, true, false], ["p4", false, true, false, false],
             ["p3", false, true, true, false]], "the roster");

expectEqual(kvn.exec("MtsLinkManagerShowHide"), "", "MtsLinkManagerShowHide");
expectEqual(kvn.exec("MtsLinkManagerShowHide"), "", "again");
waitFor(function () { return kvn.viewRows(M) === "p1|p2|p4|p3"; }, "the rows: " + kvn.viewRows(M));
expectEqual(count(M), 1, "one MTS Link Manager: " + kvn.windows());
has(kvn.widgetTexts(M), "  \u00b7  meeting 456", "the meeting piece");
// The grab once a refresh of the Manager has written the states judged below.
var states = [[0, 1, "On"], [0, 2, "On"], [0, 4, "Speaking"], [1, 1, "On"], [1, 3, "Sharing"], [2, 1, "Off"],
              [2, 2, "Muted"], [3, 1, "Off"], [3, 3, "Sharing"]];
expectCells(M, states);
var tree = rectOf(M, "QTreeWidget");
kvn.snapshotWindow(M, "manager.png");
// Rows of 16 px under a header of 26 (the fixed test fonts).
var rowY = function (n) { return tree.y + 26 + 16 * n; };
states.forEach(function (c) {
    kvn.log("expect-text manager.png " + [tree.x + 198 + 100 * (c[1] - 1), rowY(c[0]) - 1, 104, 18].join(",") + " " + c[2]);
});
kvn.log("expect-text manager.png " + [tree.x + 498, tree.y, 104, 26].join(",") + " Speaking");
kvn.log("expect-colour manager.png " + [tree.x + 4, rowY(0), 190, 16].join(",") + " #39C46A 40");

// "Add as New Input" on p2 shows p2's camera; "Show on Input" on p1 binds the first input.
kvn.capturePopup("", 300, "Add as New Input");
kvn.mouse(M, tree.x + 40, rowY(1) + 8, "menu");
waitFor(function () { return keys().length === 3; }, "a third MTS Link input");
var added = keys()[2];
waitFor(function () { return input(added).title === "p2"; }, "titled p2");
expectEqual(mts().inputs[2].params.participant, "p2", "bound to p2");
waitFor(function () { return mts().inputs[2].frames > 10; }, "p2's pictures: " + kvn.route("mtslink"), 10000);
expectEqual(kvn.exec("CutDirect", added), "", "CutDirect");
waitFor(function () { return outputIs([[960, 540, "#00FF00"]]); }, "the cut drawn", 10000);
expectEqual(kvn.hook("snapshot", "1280|p2.jpg|output"), "ok", "the programme's snapshot");
kvn.log("expect-pixel p2.jpg 640,360 #00FF00 16");
kvn.capturePopup("", 300, input(first).number + " " + input(first).title);
kvn.mouse(M, tree.x + 40, rowY(0) + 8, "menu");
waitFor(function () { return mts().inputs[0].params.participant === "p1"; }, "p1 on the first input");
// The new input's number on its participant's row.
expectCells(M, [[1, 5, String(input(added).number)]]);
kvn.snapshotWindow(M, "manager-inputs.png");
kvn.log("expect-text manager-inputs.png " + [tree.x + 596, rowY(1) - 1, 60, 18].join(",") + " " + input(added).number);

kvn.openInputSettings(first, "MTS Link");
var tab = "";
waitFor(function () { tab = tabWindow(); return tab && kvn.widgetTexts(tab).indexOf("QLabel: Connected \u00b7 showing p1") >= 0; },
        "the tab's status: " + (tab && kvn.widgetTexts(tab)));
kvn.closeWindows();
waitFor(function () { return tabWindow() === ""; }, "the tab closed");

// The card menu's eleven items while connected (a last item that is no
// submenu runs: the current or a harmless choice).
expectEqual(kvn.inputMenu(first, "Connect"), "Connect (disabled)", "connected: Connect off");
expectEqual(kvn.inputMenu(first, "Unmute Self"), "Unmute Self (disabled)", "not muted: Unmute Self off");
["Meeting Settings/Return Video Source", "Participant Source/p1", "Video Type/", "Participant Resolution/",
 "Audio Source/Mixed"].forEach(function (s) {
    expectTrue(kvn.inputMenu(first, s).indexOf(s.split("/")[0] + " / ") === 0, "the submenu " + s);
});
expectEqual(kvn.inputMenu(first, "MTS Link Manager"), "MTS Link Manager", "MTS Link Manager");
expectEqual(kvn.inputMenu(first, "MTS Link Setup"), "MTS Link Setup\u2026", "MTS Link Setup");
waitFor(function () { return count(S) === 1; }, "MTS Link Setup from the card");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
expectEqual(kvn.inputMenu(first, "Mute Self"), "Mute Self", "Mute Self while connected");
expectTrue(mts().mutedSelf, "muted");
expectEqual(kvn.inputMenu(first, "Unmute Self"), "Unmute Self", "then Unmute Self");
expectEqual(kvn.inputMenu(first, "Disconnect"), "Disconnect", "Disconnect while connected");
waitFor(function () { return mts().state === "idle"; }, "left: " + kvn.route("mtslink"));
expectEqual([kvn.inputMenu(first, "Mute Self"), kvn.inputMenu(first, "Unmute Self"), kvn.inputMenu(first, "Disconnect")],
            ["Mute Self (disabled)", "Unmute Self (disabled)", "Disconnect (disabled)"],
            "not in a meeting: the mute items and Disconnect in their places, off");
expectEqual(kvn.inputMenu(first, "Connect"), "Connect", "Connect after leaving");
kvn.exec("MtsLinkLeaveMeeting");
// A failure: the Manager's Connect with no MTS Link input left; a new input's
// card then offers Connect, its mute items off.
keys().forEach(function (k) { expectEqual(kvn.exec("RemoveInput", k), "", "RemoveInput"); });
expectEqual(kvn.exec("MtsLinkManagerShowHide"), "", "the Manager again");
waitFor(function () { return kvn.clickButton(M, "Connect"); }, "the Manager's Connect: " + kvn.widgetTexts(M));
waitFor(function () { return mts().state === "failed"; }, "failed: " + kvn.route("mtslink"));
expectEqual(mts().error, "Add an MTS Link input first", "the failure");
var fresh = kvn.addInput("MtsLink", "{}");
expectEqual([kvn.inputMenu(fresh, "Mute Self"), kvn.inputMenu(fresh, "Unmute Self"), kvn.inputMenu(fresh, "Disconnect")],
            ["Mute Self (disabled)", "Unmute Self (disabled)", "Disconnect (disabled)"],
            "after a failure: the mute items and Disconnect off");
expectEqual(kvn.inputMenu(fresh, "Connect"), "Connect", "Connect after a failure");
waitFor(function () { return mts().error === "The meeting link is not set (MTS Link Setup)"; }, "failed again, the new input has no link");
expectEqual(mts().state, "failed", "still failed");
"mtslink windows: " + mts().text;
