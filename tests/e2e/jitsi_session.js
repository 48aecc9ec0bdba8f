// netns: meet
// time-limit: 90
// The Jitsi session (test hook "jitsi.session") against the meeting
// sandbox's fake deployments (jitsi_session.peers.sh, meet/): prosody with
// anonymous login and its WebSocket over TLS, the fake focus, Alice in
// barroom, the Jitsi Meet config.js and the Kontur Talk REST. The check
// (jitsi_session.check.sh) reads what prosody, the focus and the web side
// logged.
function session(request) { return kvn.hook("jitsi.session", JSON.stringify(request)); }
function status() { return JSON.parse(session({op: "status"})); }
function lines(file) {
    return jsonLines(file);
}
function presencesFrom(file, occupant) {
    return lines(file).filter(function (e) { return e.kind === "presence" && e.from === occupant; });
}
var control = 0;
function peers(what) {
    control += 1;
    kvn.writeFile("meet-control/" + control + "-" + what + ".req", "");
    waitFor(function () { return kvn.fileExists("meet-control/" + control + ".done"); }, what, 15000);
}
function joinAndWait(link, name, closedText) {
    var before = status().closed.length;
    expectEqual(session({op: "join", link: link, name: name, video: true, audio: true}), "", "join " + link);
    waitFor(function () { return status().closed.length > before; }, "the attempt on " + link + " ends", 10000);
    expectEqual(status().closed[before], closedText, "the reason for " + link);
}

// Resolutions beside the session (the silent room takes its 15 s).
var resolutions = [
    ["https://kavren.ktalk.ru/silent", "Kontur Talk cannot be reached: "],
    ["https://kavren.ktalk.ru/missing", "There is no such Kontur Talk room (check the link)"],
    ["https://kavren.ktalk.ru/private", "This Kontur Talk room does not let guests in (it needs a login)"],
    ["https://kavren.ktalk.ru/noguests", "This Kontur Talk room does not let guests in (it needs a login)"],
    ["https://plain.kavren.test/Room", "plain.kavren.test is not a Jitsi Meet server (no config.js)"],
    ["https://big.kavren.test/Room", "big.kavren.test is not a Jitsi Meet server (no config.js)"],
    ["https://badws.kavren.test/Room", "badws.kavren.test is not a Jitsi Meet server (no config.js)"],
    ["hello", "This is not a meeting link (https://<server>/<room>)"],
];
resolutions.forEach(function (r) { session({op: "resolve", link: r[0], name: "Kavren"}); });
session({op: "resolve", link: "https://kavren.ktalk.ru/TalkRoom", name: "badtoken"});

// A Jitsi Meet room: Alice is there with her microphone and a screen share.
expectEqual(session({op: "join", link: "https://meet.kavren.test/BarRoom", name: "Kavren Test", video: false, audio: true}),
            "", "join BarRoom");
waitFor(function () { return status().participants.length === 1; }, "Alice in the roster: " + session({op: "status"}), 10000);
var s = status();
expectEqual(s.participants, [{audio: true, endpoint: "alice", name: "Alice", share: true, talking: false, video: false}],
            "Alice as her SourceInfo announces her");
expectEqual(s.state, "connecting", "no media yet");
expectEqual(s.room, "barroom@conference.meet.kavren.test", "the room");
expectTrue(s.nick.length === 8, "an eight-character nickname: " + s.nick);
expectTrue(s.jid.indexOf("@meet.kavren.test/") > 0 && s.jid.indexOf(s.nick) === 0, "the bound address gives the nick: " + s.jid);
var me = "barroom@conference.meet.kavren.test/" + s.nick;
waitFor(function () { return presencesFrom("focus.jsonl", me).length >= 1; }, "the focus sees the program's presence", 5000);
kvn.writeFile("first-nick.txt", s.nick);

expectEqual(session({op: "setName", name: "Renamed"}), "", "setName");
waitFor(function () {
    return presencesFrom("focus.jsonl", me).some(function (p) { return p.xml.indexOf(">Renamed<") > 0; });
}, "a presence with the new name", 5000);
expectEqual(session({op: "setName", name: "Renamed"}), "", "the same name again");

expectEqual(session({op: "leave"}), "", "leave");
waitFor(function () {
    return presencesFrom("focus.jsonl", me).some(function (p) { return p.type === "unavailable"; });
}, "the unavailable presence", 5000);
expectEqual(status().state, "idle", "idle after leaving");
expectEqual(status().participants, [], "the roster goes with the leave");
expectEqual(status().closed, [], "leaving reports nothing");

// Refusals.
joinAndWait("https://meet.kavren.test/refused", "", "The server did not open the conference");
joinAndWait("https://meet.kavren.test/members", "", "Kavren was not let into the room");
joinAndWait("https://meet.kavren.test/memberstext", "", "Kavren was not let into the room: Only the crew may enter");

// A Kontur Talk space: guest session, room, the WebSocket with the conference.
expectEqual(session({op: "join", link: "kavren.ktalk.ru/TalkRoom", name: "Guest", video: true, audio: true}), "",
            "join a Kontur Talk room");
waitFor(function () {
    var k = status();
    return k.room === "talkroom-conf@muc.meet.jitsi" && presencesFrom("focus-ktalk.jsonl", k.room + "/" + k.nick).length > 0;
}, "in the Kontur Talk room: " + session({op: "status"}), 10000);
expectEqual(status().closed.length, 3, "no new failure");
session({op: "leave"});

// Prosody stops under a joined session.
session({op: "join", link: "https://meet.kavren.test/BarRoom", name: "", video: true, audio: true});
waitFor(function () { return status().participants.length === 1; }, "Alice again", 10000);
peers("stop-prosody");
waitFor(function () { return status().closed.length === 4; }, "the loss is reported", 10000);
var lost = status().closed[3];
expectTrue(lost.indexOf("The connection to the meeting was lost (") === 0, "the loss: " + lost);
expectEqual(status().state, "closed", "closed");
peers("start-prosody");

// The resolutions, the silent one last.
waitFor(function () { return JSON.parse(session({op: "resolved"})).length === resolutions.length + 1; },
        "every resolution answered: " + session({op: "resolved"}), 25000);
var answers = JSON.parse(session({op: "resolved"}));
resolutions.forEach(function (r) {
    var a = answers.filter(function (x) { return x.link === r[0]; })[0];
    expectTrue(a.error.indexOf(r[1]) === 0, r[0] + ": " + a.error);
    expectEqual(a.conference, "", r[0] + " gives no join information");
});
var bad = answers.filter(function (x) { return x.link === "https://kavren.ktalk.ru/TalkRoom"; })[0];
expectEqual(bad.error, "Kontur Talk did not open a guest session (200)", "a token that is not a text");
kvn.writeFile("resolved.json", JSON.stringify(answers));
"jitsi.session: " + status().closed.join(" | ");
