// netns: meet
// time-limit: 60
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// The shared meeting windows with the Teams module's texts against the
// sandbox's fake token endpoints and push channel (teams_windows.peers.sh):
// Teams Setup's checks and Paste Link, the Add Input page after Telemost
// (Setup 400 ms after an input without a link, a join 300 ms after one
// with a link, another service's link refused), and, over a pushed roster
// of three, the Teams Manager's rows, "Add as New Input", "Show on Input",
// the card menu while joining and the tab's participant who left. The call
// and its media come in a later build: the meeting stays "joining", so
// pictures, the speaking mark and the mute items are not judged here.
function teams() { return JSON.parse(kvn.route("teams")); }
function lines(name) {
    if (!kvn.fileExists(name))
        return [];
    return kvn.readFile(name).split("\n").filter(function (l) { return l; }).map(JSON.parse);
}
function opened() { return lines("teams-push.jsonl").filter(function (e) { return e.event === "open"; }); }
var commands = [];
function command(c) { commands.push(JSON.stringify(c)); kvn.writeFile("teams-push-cmd.jsonl", commands.join("\n") + "\n"); }
function url(path) { return "https://push.teams.kavren.test/surl/callAgent/agent/0011aabb/" + path + "/"; }
function has(text, part, what) { expectTrue(text.indexOf(part) >= 0, what + ": " + text); }
function keys() { return teams().inputs.map(function (i) { return i.key; }); }
function count(title) { return kvn.windows().split("|").filter(function (w) { return w === title; }).length; }
var D = "Input Select", S = "Teams Setup", M = "Teams Manager";
var forms = "https://teams.kavren.test/meet/<id>?p=<passcode> or https://teamsorg.kavren.test/…";
kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token"}));

// No Teams input: Connect is refused and the window stays.
kvn.openDialog("teamsSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "Teams Setup");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
has(kvn.widgetTexts(S), "Add a Teams input first.", "no input");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
waitFor(function () { return count(S) === 0; }, "closed");

// The page after Telemost; OK with an empty field adds an input, then Setup.
kvn.openInputSelectModeless("Teams");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog");
var kinds = kvn.listItems(D).split("||")[0].split("|").map(function (k) { return k.replace(/^\*/, ""); });
// The pages listed after Telemost in the modules' order: Jitsi, Teams, MTS Link.
expectEqual(kinds.slice(kinds.indexOf("Telemost"), kinds.indexOf("Telemost") + 4),
            ["Telemost", "Jitsi / Kontur Talk", "Teams", "MTS Link"], "after Telemost: " + kinds);
var before = Date.now();
expectTrue(kvn.clickButton(D, "OK"), "OK with no link");
waitFor(function () { return count(S) === 1; }, "Teams Setup follows", 3000);
var after = Date.now() - before;
expectTrue(after >= 350, "about 400 ms later: " + after);
var first = keys()[0];
expectEqual(input(first).title, "Teams", "titled Teams");

// Setup: Paste Link without and with a link; a blank name; Save For Later.
kvn.setClipboard("no link at all");
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(S), "No meeting link on the clipboard.", "nothing usable");
kvn.setClipboard("Join: https://teams.kavren.test/meet/123?p=x thanks");
waitFor(function () { return kvn.clipboard().indexOf("meet/123") >= 0; }, "the invitation on the clipboard");
expectTrue(kvn.clickButton(S, "Paste Link"), "Paste Link");
has(kvn.widgetTexts(S), "QLineEdit: https://teams.kavren.test/meet/123?p=x\n", "the normalised link alone");
expectTrue(kvn.typeInto(S, "Kavren", "   ", "stay"), "a blank name");
expectTrue(kvn.clickButton(S, "Save For Later"), "Save For Later");
waitFor(function () { return count(S) === 0; }, "closed after Save For Later");
var m = teams().inputs[0].params.meeting;
expectEqual([m.link, m.name, teams().state], ["https://teams.kavren.test/meet/123?p=x", "Kavren", "idle"],
            "stored, the name Kavren, not joined");

// Another service's link is refused; a new Teams link joins 300 ms after OK.
kvn.openInputSelectModeless("Teams");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog again");
expectTrue(kvn.typeInto(D, "https://teams.kavren.test/meet/123?p=x", "https://meet.kavren.test/BarRoom", "none"),
           "a Jitsi link");
kvn.answerModal("OK", 0);
expectTrue(kvn.clickButton(D, "OK"), "OK");
expectEqual(keys().length, 1, "no input for another service's link");
expectTrue(kvn.typeInto(D, "https://meet.kavren.test/BarRoom", "https://teams.kavren.test/meet/4242?p=pw", "none"),
           "a new Teams link");
var tokens = lines("teams-fake.jsonl").length;
before = Date.now();
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return lines("teams-fake.jsonl").length > tokens; }, "the token request", 5000);
after = Date.now() - before;
expectTrue(after >= 250, "about 300 ms later: " + after);
expectEqual(teams().inputs.map(function (i) { return i.params.meeting.link; }),
            ["https://teams.kavren.test/meet/4242?p=pw", "https://teams.kavren.test/meet/4242?p=pw"], "in every input");
waitFor(function () { return opened().length > 0; }, "the push channel opens", 10000);
var second = keys()[1];

// The card menu while joining.
expectEqual(kvn.inputMenu(first, "Connect"), "", "joining: no Connect");
expectEqual(kvn.inputMenu(first, "Mute Self"), "", "not connected: no Mute Self");
expectEqual(kvn.inputMenu(first, "Audio Source/Mixed"), "Audio Source / Mixed", "the one audio choice");

// A pushed roster of three.
command({send: "1::"});
command({send: '5:::{"name":"trouter.connected","args":[{"surl":"https://push.teams.kavren.test/surl"}]}'});
function person(name, streams, muted) {
    return {details: {displayName: name}, state: "active",
            endpoints: {e: {call: {mediaStreams: streams}, endpointState: {state: {isMuted: muted}}}}};
}
command({request: {id: 8, url: url("conversation/rosterUpdate"), gzip: false, body: {participants: {
    "8:teamsvisitor:fake-guest": person("Kavren", [], false),
    "8:p1": person("p1", [{type: "video", direction: "sendrecv", sourceId: 11}], false),
    "8:p2": person("<b>p2</b>", [], true),
    "8:p3": person("p3", [{type: "video", direction: "sendonly", sourceId: 31},
                          {type: "applicationsharing-video", direction: "sendonly", sourceId: 32}], false)}}}});
waitFor(function () { return teams().participants.length === 3; }, "the roster: " + kvn.route("teams"), 5000);

expectEqual(kvn.exec("TeamsManagerShowHide"), "", "TeamsManagerShowHide");
expectEqual(kvn.exec("TeamsManagerShowHide"), "", "again");
waitFor(function () { return kvn.viewRows(M) === "p1|<b>p2</b>|p3"; }, "the rows: " + kvn.viewRows(M));
expectEqual(count(M), 1, "one Teams Manager");
has(kvn.widgetTexts(M), "  \u00b7  meeting 4242", "the meeting piece");
kvn.sleep(400);  // one refresh
var tree = rectOf(M, "QTreeWidget");
kvn.snapshotWindow(M, "manager.png");
// Rows of 16 px under a header of 26 (the fixed test fonts).
var rowY = function (n) { return tree.y + 26 + 16 * n; };
[[0, 1, "On"], [0, 2, "On"], [1, 1, "Off"], [1, 2, "Muted"], [2, 3, "Sharing"]].forEach(function (c) {
    kvn.log("expect-text manager.png " + [tree.x + 198 + 100 * (c[1] - 1), rowY(c[0]) - 1, 104, 18].join(",") + " " + c[2]);
});
kvn.log("expect-text manager.png " + [tree.x + 498, tree.y, 104, 26].join(",") + " Speaking");

// "Add as New Input" on p3, then "Show on Input" on p1 rebinds the first input.
kvn.capturePopup("", 300, "Add as New Input");
kvn.mouse(M, tree.x + 40, rowY(2) + 8, "menu");
waitFor(function () { return keys().length === 3; }, "a third Teams input");
var p3 = keys()[2];
waitFor(function () { return input(p3).title === "p3"; }, "titled p3");
expectEqual(teams().inputs[2].params.participant, "p3", "bound to p3");
kvn.capturePopup("", 300, input(first).number + " " + input(first).title);
kvn.mouse(M, tree.x + 40, rowY(0) + 8, "menu");
waitFor(function () { return teams().inputs[0].params.participant === "p1"; }, "p1 on the first input");

// The tab of an input whose participant left.
expectEqual(kvn.exec("TeamsSelectParticipantByName", second, "Zed"), "", "Zed on the second input");
kvn.openInputSettings(second, "Teams");
var tab = "";
waitFor(function () {
    tab = kvn.windows().split("|").filter(function (w) { return w.indexOf("Input: ") === 0; })[0] || "";
    for (var n = 0; tab && n < 12; ++n)
        if (kvn.comboItems(tab, n) === "First Participant|p1|<b>p2</b>|p3|*Zed (not in the meeting)")
            return true;
    return false;
}, "the Teams tab keeps Zed: " + kvn.windows());
has(kvn.widgetTexts(tab), "QLabel: Connecting\u2026", "the tab's status");
expectEqual(kvn.inputMenu(second, "Participant Source/Zed (not in the meeting)"),
            "Participant Source / Zed (not in the meeting)", "the submenu keeps Zed");
kvn.exec("TeamsLeaveMeeting");
"teams windows: " + teams().text;
