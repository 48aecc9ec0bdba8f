// netns: meet
// time-limit: 60
// The shared meeting windows with the MTS Link module's texts against the
// sandbox's fake REST interface (mtslink_windows.peers.sh): MTS Link Setup's
// checks (the link example with no full stop), Paste Link and blank name,
// the Add Input page after Telemost (Setup 400 ms after an input without a
// link, the join chain 300 ms after one with a link, another service's
// link refused), the Manager opened once and the card menu while joining.
// The fake has no roster and no media yet: participants, pictures and the
// mute items are not judged here.
function mts() { return JSON.parse(kvn.route("mtslink")); }
function requests() {
    if (!kvn.fileExists("mtslink-fake.jsonl"))
        return [];
    return kvn.readFile("mtslink-fake.jsonl").split("\n").filter(function (l) { return l; }).map(JSON.parse);
}
function has(text, part, what) { expectTrue(text.indexOf(part) >= 0, what + ": " + text); }
function keys() { return mts().inputs.map(function (i) { return i.key; }); }
function count(title) { return kvn.windows().split("|").filter(function (w) { return w === title; }).length; }
var D = "Input Select", S = "MTS Link Setup", M = "MTS Link Manager";
var form = "https://my.mts-link.ru/j/<organizer>/<event>/session/<session>";
var link = "https://mtslink.kavren.test/j/123/456";

kvn.openDialog("mtslinkSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "MTS Link Setup");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
has(kvn.widgetTexts(S), "Add an MTS Link input first.", "no input");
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

expectEqual(kvn.inputMenu(first, "Connect"), "", "joining: no Connect");
expectEqual(kvn.inputMenu(first, "Unmute Self"), "", "not connected: no Unmute Self");
expectEqual(kvn.inputMenu(first, "Audio Source/Mixed"), "Audio Source / Mixed", "the one audio choice");
expectEqual(kvn.exec("MtsLinkManagerShowHide"), "", "MtsLinkManagerShowHide");
expectEqual(kvn.exec("MtsLinkManagerShowHide"), "", "again");
waitFor(function () { return count(M) === 1; }, "one MTS Link Manager: " + kvn.windows());
has(kvn.widgetTexts(M), "  \u00b7  meeting 456", "the meeting piece");
kvn.exec("MtsLinkLeaveMeeting");
"mtslink windows: " + mts().text;
