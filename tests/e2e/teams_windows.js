// netns: meet
// time-limit: 60
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// The shared meeting windows with the Teams module's texts against the
// sandbox's fake Teams with its call media (teams_windows.peers.sh):
// Teams Setup's checks and Paste Link, the Add Input page after Telemost
// (Setup 400 ms after an input without a link, a join 300 ms after one
// with a link, another service's link refused), the card menu in the
// lobby, and, admitted into a meeting of three (p1 speaking, p3 sharing),
// the Teams Manager's rows and speaking colour, "Add as New Input" with
// p3's picture, "Show on Input", the card menu's eleven items while
// connected, after leaving and after a failure, and the tabs (the
// participant shown, one who left).
function teams() { return JSON.parse(kvn.route("teams")); }
function lines(name) {
    return jsonLines(name);
}
function requests(path) { return lines("teams-fake.jsonl").filter(function (r) { return r.path === path; }); }
function opened() { return lines("teams-push.jsonl").filter(function (e) { return e.event === "open"; }); }
var commands = [];
function command(c) { commands.push(JSON.stringify(c)); kvn.writeFile("teams-push-cmd.jsonl", commands.join("\n") + "\n"); }
function url(path) { return "https://push.teams.kavren.test/surl/callAgent/agent/0011aabb/" + path + "/"; }
function has(text, part, what) { expectTrue(text.indexOf(part) >= 0, what + ": " + text); }
function keys() { return teams().inputs.map(function (i) { return i.key; }); }
function count(title) { return kvn.windows().split("|").filter(function (w) { return w === title; }).length; }
var D = "Input Select", S = "Teams Setup", M = "Teams Manager";
var forms = "https://teams.kavren.test/meet/<id>?p=<passcode> or https://teamsorg.kavren.test/…";
// The meeting: p1 with a red camera, p2 muted without one, p3 with a
// yellow camera and a blue screen share.
kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token", people: [
    ["8:p1", "p1", 10, [11, [255, 0, 0]], null, false],
    ["8:p2", "<b>p2</b>", 20, null, null, true],
    ["8:p3", "p3", 30, [31, [255, 255, 0]], [32, [0, 0, 255]], false]]}));
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));

// No Teams input: Connect is refused and the window stays.
kvn.openDialog("teamsSetup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, "Teams Setup");
expectTrue(kvn.clickButton(S, "Connect"), "Connect");
has(kvn.widgetTexts(S), "Paste the meeting link", "no input and no link: the link first");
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
expectEqual([m.link, m.name, teams().state], ["https://teams.kavren.test/meet/123?p=***", "Kavren", "idle"],
            "stored (the route masks the passcode), the name Kavren, not joined");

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
            ["https://teams.kavren.test/meet/4242?p=***", "https://teams.kavren.test/meet/4242?p=***"], "in every input");
waitFor(function () { return opened().length > 0; }, "the push channel opens", 10000);
var second = keys()[1];

// The push channel registers: the conversation request, the lobby.
command({send: "1::"});
command({send: '5:::{"name":"trouter.connected","args":[{"surl":"https://push.teams.kavren.test/surl"}]}'});
waitFor(function () { return teams().state === "waiting"; }, "the lobby: " + kvn.route("teams"), 10000);

// The card menu in the lobby.
expectEqual(kvn.inputMenu(first, "Connect"), "Connect (disabled)", "in the lobby: Connect in its place, off");
expectEqual(kvn.inputMenu(first, "Mute Self"), "Mute Self (disabled)", "not connected: Mute Self off");
expectEqual(kvn.inputMenu(first, "Audio Source/Mixed"), "Audio Source / Mixed", "the one audio choice");

// Admitted; p1 speaks.
command({admit: true});
waitFor(function () { return teams().state === "connected" && teams().participants.length === 3; },
        "connected with three: " + kvn.route("teams"), 20000);
command({dsh: 10});
waitFor(function () { return teams().participants[0].talking; }, "p1 speaking: " + kvn.route("teams"), 5000);
expectEqual(teams().participants.map(function (p) { return [p.name, p.video, p.muted, p.share, p.talking]; }),
            [["p1", true, false, false, true], ["<b>p2</b>", false, true, false, false], ["p3", true, false, true, false]],
            "the roster");

expectEqual(kvn.exec("TeamsManagerShowHide"), "", "TeamsManagerShowHide");
expectEqual(kvn.exec("TeamsManagerShowHide"), "", "again");
waitFor(function () { return kvn.viewRows(M) === "p1|<b>p2</b>|p3"; }, "the rows: " + kvn.viewRows(M));
expectEqual(count(M), 1, "one Teams Manager");
has(kvn.widgetTexts(M), "  \u00b7  meeting 4242", "the meeting piece");
// The grab once a refresh of the Manager has written the states judged below.
var states = [[0, 1, "On"], [0, 2, "On"], [0, 4, "Speaking"], [1, 1, "Off"], [1, 2, "Muted"], [2, 1, "On"],
              [2, 2, "On"], [2, 3, "Sharing"]];
expectCells(M, states);
var tree = rectOf(M, "QTreeWidget");
kvn.snapshotWindow(M, "manager.png");
// Rows of 16 px under a header of 26 (the fixed test fonts); both inputs
// follow the first participant.
var rowY = function (n) { return tree.y + 26 + 16 * n; };
states.forEach(function (c) {
    kvn.log("expect-text manager.png " + [tree.x + 198 + 100 * (c[1] - 1), rowY(c[0]) - 1, 104, 18].join(",") + " " + c[2]);
});
kvn.log("expect-text manager.png " + [tree.x + 498, tree.y, 104, 26].join(",") + " Speaking");

// The speaking row in green, the others not.
kvn.log("expect-colour manager.png " + [tree.x + 4, rowY(0), 190, 16].join(",") + " #39C46A 40");

// "Add as New Input" on p3 shows p3's camera; "Show on Input" on p1 binds the first input.
kvn.capturePopup("", 300, "Add as New Input");
kvn.mouse(M, tree.x + 40, rowY(2) + 8, "menu");
waitFor(function () { return keys().length === 3; }, "a third Teams input");
var p3 = keys()[2];
waitFor(function () { return input(p3).title === "p3"; }, "titled p3");
expectEqual(teams().inputs[2].params.participant, "p3", "bound to p3");
waitFor(function () { return teams().inputs[2].frames > 10; }, "p3's pictures: " + kvn.route("teams"), 10000);
expectEqual(kvn.exec("CutDirect", p3), "", "CutDirect");
waitFor(function () { return outputIs([[960, 540, "#FFFF00"]]); }, "the cut drawn", 10000);
expectEqual(kvn.hook("snapshot", "1280|p3.jpg|output"), "ok", "the programme's snapshot");
kvn.log("expect-pixel p3.jpg 640,360 #FFFF00 16");
kvn.capturePopup("", 300, input(first).number + " " + input(first).title);
kvn.mouse(M, tree.x + 40, rowY(0) + 8, "menu");
waitFor(function () { return teams().inputs[0].params.participant === "p1"; }, "p1 on the first input");
// The new input's number on its participant's row.
expectCells(M, [[2, 5, String(input(p3).number)]]);
kvn.snapshotWindow(M, "manager-inputs.png");
kvn.log("expect-text manager-inputs.png " + [tree.x + 596, rowY(2) - 1, 60, 18].join(",") + " " + input(p3).number);

// The first input's tab names the connection and its participant.
kvn.openInputSettings(first, "Teams");
var tab = "";
function tabWindow() { return kvn.windows().split("|").filter(function (w) { return w.indexOf("Input: ") === 0; })[0] || ""; }
waitFor(function () { tab = tabWindow(); return tab && kvn.widgetTexts(tab).indexOf("QLabel: Connected \u00b7 showing p1") >= 0; },
        "the tab's status: " + (tab && kvn.widgetTexts(tab)));
kvn.closeWindows();
waitFor(function () { return tabWindow() === ""; }, "the tab closed");

// The card menu's eleven items while connected (an action item runs when found).
expectEqual(kvn.inputMenu(first, "Connect"), "Connect (disabled)", "connected: Connect off");
expectEqual(kvn.inputMenu(first, "Unmute Self"), "Unmute Self (disabled)", "not muted: Unmute Self off");
// (a last item that is no submenu runs: the current or a harmless choice)
["Meeting Settings/Return Video Source", "Participant Source/p1", "Video Type/", "Participant Resolution/",
 "Audio Source/Mixed"].forEach(function (s) {
    expectTrue(kvn.inputMenu(first, s).indexOf(s.split("/")[0] + " / ") === 0, "the submenu " + s);
});
expectEqual(kvn.inputMenu(first, "Teams Manager"), "Teams Manager", "Teams Manager");
expectEqual(kvn.inputMenu(first, "Teams Setup"), "Teams Setup\u2026", "Teams Setup");
waitFor(function () { return count(S) === 1; }, "Teams Setup from the card");
expectTrue(kvn.clickButton(S, "Cancel"), "Cancel");
expectEqual(kvn.inputMenu(first, "Mute Self"), "Mute Self", "Mute Self while connected");
expectTrue(teams().mutedSelf, "muted");
expectEqual(kvn.inputMenu(first, "Unmute Self"), "Unmute Self", "then Unmute Self");
expectEqual(kvn.inputMenu(first, "Disconnect"), "Disconnect", "Disconnect while connected");
waitFor(function () { return teams().state === "idle"; }, "left: " + kvn.route("teams"));
expectEqual([kvn.inputMenu(first, "Mute Self"), kvn.inputMenu(first, "Unmute Self"), kvn.inputMenu(first, "Disconnect")],
            ["Mute Self (disabled)", "Unmute Self (disabled)", "Disconnect (disabled)"],
            "not in a meeting: the mute items and Disconnect in their places, off");

// The tab of an input whose participant left.
expectEqual(kvn.exec("TeamsSelectParticipantByName", second, "Zed"), "", "Zed on the second input");
kvn.openInputSettings(second, "Teams");
waitFor(function () {
    tab = tabWindow();
    for (var n = 0; tab && n < 12; ++n)
        if (kvn.comboItems(tab, n) === "First Participant|*Zed (not in the meeting)")
            return true;
    return false;
}, "the Teams tab keeps Zed: " + kvn.windows());
expectEqual(kvn.inputMenu(second, "Participant Source/Zed (not in the meeting)"),
            "Participant Source / Zed (not in the meeting)", "the submenu keeps Zed");
expectEqual(kvn.inputMenu(first, "Connect"), "Connect", "Connect after leaving");
kvn.exec("TeamsLeaveMeeting");
// A failure: the Manager's Connect with no Teams input left; a new input's
// card then offers Connect, its mute items off.
keys().forEach(function (k) { expectEqual(kvn.exec("RemoveInput", k), "", "RemoveInput"); });
expectEqual(kvn.exec("TeamsManagerShowHide"), "", "the Manager again");
waitFor(function () { return kvn.clickButton(M, "Connect"); }, "the Manager's Connect: " + kvn.widgetTexts(M));
waitFor(function () { return teams().state === "failed"; }, "failed: " + kvn.route("teams"));
expectEqual(teams().error, "Add a Teams input first", "the failure");
var fresh = kvn.addInput("Teams", "{}");
expectEqual([kvn.inputMenu(fresh, "Mute Self"), kvn.inputMenu(fresh, "Unmute Self"), kvn.inputMenu(fresh, "Disconnect")],
            ["Mute Self (disabled)", "Unmute Self (disabled)", "Disconnect (disabled)"],
            "after a failure: the mute items and Disconnect off");
expectEqual(kvn.inputMenu(fresh, "Connect"), "Connect", "Connect after a failure");
waitFor(function () { return teams().error === "The meeting link is not set (Teams Setup)"; }, "failed again, the new input has no link");
expectEqual(teams().state, "failed", "still failed");
"teams windows: " + teams().text;
