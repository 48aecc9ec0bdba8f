// netns: meet
// time-limit: 60
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// The Teams push channel against the sandbox's fake (teams_push.peers.sh):
// the channel's address and Origin as the service sees them, the
// authentication event, heartbeats, a request answered with its id and
// header, a gzip roster and a conversation update on /teams, a 4 MiB
// roster read beside the frame clock, a gzip body with a spoiled CRC-32
// refused, the call's end, and each way the channel fails, a text frame
// that is not UTF-8 among them (closed with 1007, as the peer sees it).
function teams() { return JSON.parse(kvn.route("teams")); }
function lines(name) {
    if (!kvn.fileExists(name))
        return [];
    return kvn.readFile(name).split("\n").filter(function (l) { return l; });
}
function pushLog() { return lines("teams-push.jsonl").map(JSON.parse); }
function opened() { return pushLog().filter(function (e) { return e.event === "open"; }); }
function received(conn) { return pushLog().filter(function (e) { return e.event === "recv" && e.conn === conn; }).map(function (e) { return e.text; }); }
var commands = [];
function command(c) { commands.push(JSON.stringify(c)); kvn.writeFile("teams-push-cmd.jsonl", commands.join("\n") + "\n"); }
function header(headers, name) {
    var found = Object.keys(headers).filter(function (k) { return k.toLowerCase() === name.toLowerCase(); });
    return found.length ? headers[found[0]] : undefined;
}
function url(path) { return "https://push.teams.kavren.test/surl/callAgent/agent/0011aabb/" + path + "/"; }
var link = "https://teams.kavren.test/meet/4242?p=pw";
// A new attempt whose channel is open; returns its connection number.
function joinFresh() {
    var before = opened().length;
    kvn.exec("TeamsLeaveMeeting");
    expectEqual(kvn.exec("TeamsJoinMeeting", "", link), "", "TeamsJoinMeeting");
    waitFor(function () { return opened().length > before; }, "the push channel opens", 10000);
    return opened()[opened().length - 1].conn;
}

kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token", call: "none"}));
kvn.addInput("Teams");
var conn = joinFresh();
var open = opened()[0];
expectEqual(open.query.map(function (q) { return q[0]; }), ["tc", "timeout", "epid", "ccid", "dom", "cor_id", "con_num"],
            "the query items in order");
var q = {};
open.query.forEach(function (item) { q[item[0]] = item[1]; });
expectEqual(JSON.parse(q.tc), {cv: "2026.42.01.1", hr: "", ua: "SkypeSpaces", v: "1415/26110101442"}, "tc");
expectEqual(q.tc, '{"cv":"2026.42.01.1","hr":"","ua":"SkypeSpaces","v":"1415/26110101442"}', "tc compact, keys sorted");
expectEqual([q.timeout, q.ccid, q.dom], ["40", "", "teams.kavren.test"], "timeout, ccid, dom");
expectTrue(/^[0-9a-f-]{36}$/.test(q.epid) && /^[0-9a-f-]{36}$/.test(q.cor_id), "epid and cor_id: " + q.epid + " " + q.cor_id);
expectTrue(/^[0-9]{13}_1$/.test(q.con_num), "con_num: " + q.con_num);
expectEqual(header(open.headers, "Origin"), "https://teams.kavren.test", "Origin");
expectEqual(received(conn).length, 0, "nothing sent before the service speaks");

// Connected: exactly the authentication event with the token.
var token = lines("teams-tokens.txt").pop();
command({send: "1::"});
waitFor(function () { return received(conn).length >= 1; }, "the authentication event", 5000);
expectEqual(received(conn)[0], "5:::" + JSON.stringify({args: [{connectparams: {}, headers: {"X-MS-Migration": "True", "X-Skypetoken": token}}],
                                                         name: "user.authenticate"}), "the authentication event");
command({send: "2::"});
waitFor(function () { return received(conn).length >= 2; }, "the heartbeat's answer", 5000);
expectEqual(received(conn)[1], "2::", "heartbeat");
command({send: "3:::" + JSON.stringify({id: 7, url: "https://push.teams.kavren.test/x", headers: {"Trouter-Request": "abc"}, body: ""})});
waitFor(function () { return received(conn).length >= 3; }, "the request's answer", 5000);
expectEqual(received(conn)[2], '3:::{"body":"","headers":{"trouter-request":"abc"},"id":7,"status":200}', "the request's answer");
command({send: '5:::{"name":"trouter.connected","args":[{"surl":"https://push.teams.kavren.test/surl"}]}'});

// A gzip roster: the guest's own entry, two active others, one inactive.
function person(name, state, streams, muted) {
    return {details: {displayName: name}, state: state,
            endpoints: {e: {call: {mediaStreams: streams}, endpointState: {state: {isMuted: muted}}}}};
}
var roster = {participants: {
    "8:teamsvisitor:fake-guest": person("Kavren", "active", [], false),
    "8:ann": person("Ann", "active", [{type: "video", direction: "sendrecv", sourceId: 11},
                                      {type: "applicationsharing-video", direction: "sendonly", sourceId: 12}], false),
    "8:bob": person("Bob", "active", [{type: "video", direction: "recvonly", sourceId: 21}], true),
    "8:cid": person("Cid", "inactive", [], false)}};
command({request: {id: 8, url: url("conversation/rosterUpdate"), body: roster}, gzip: true});
waitFor(function () { return teams().participants.length === 2; }, "the roster: " + kvn.route("teams"), 5000);
expectEqual(teams().participants.map(function (p) { return [p.id, p.name, p.video, p.muted, p.share]; }),
            [["8:ann", "Ann", true, false, true], ["8:bob", "Bob", false, true, false]], "the active others with their flags");
roster.participants["8:bob"].details.displayName = "Bob B";
command({request: {id: 9, url: url("conversation/conversationUpdate"), body: {roster: roster}}});
waitFor(function () { return teams().participants[1].name === "Bob B"; }, "the rename: " + kvn.route("teams"), 5000);

// A 4 MiB roster (gzip) is read beside the GUI thread: the frame clock keeps pace.
var padding = [];
for (var i = 0; i < 64000; ++i)
    padding.push({key: "entry-" + i, value: "abcdefghijklmnopqrstuvwxyz", n: i});
roster.participants["8:dee"] = person("Dee", "active", [], false);
roster.padding = padding;
kvn.frameGapsStart();
command({request: {id: 11, url: url("conversation/rosterUpdate"), body: roster}, gzip: true});
waitFor(function () { return teams().participants.length === 3; }, "the big roster", 10000);
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("a 4 MiB push: frame gaps " + kvn.frameGaps());
expectTrue(gaps[0] < 100 && gaps[1] > 5, "the frame clock beside a 4 MiB push: " + kvn.frameGaps());
delete roster.padding;

// A gzip body whose trailer's CRC-32 does not match is refused: the roster
// it carries never shows, the next request is taken as ever.
roster.participants["8:eve"] = person("Eve", "active", [], false);
command({request: {id: 12, url: url("conversation/rosterUpdate"), body: roster}, gzip: true, badCrc: true});
delete roster.participants["8:eve"];
roster.participants["8:bob"].details.displayName = "Bob C";
command({request: {id: 13, url: url("conversation/rosterUpdate"), body: roster}, gzip: true});
waitFor(function () { return teams().participants[1].name === "Bob C"; }, "the request after it: " + kvn.route("teams"), 5000);
expectEqual(teams().participants.map(function (p) { return p.name; }), ["Ann", "Bob C", "Dee"], "no Eve");
expectTrue(/Teams: a compressed push body was refused: incorrect data check/.test(kvn.readFile("data/logs/kavren.log")),
           "the refusal in the log");

// The call ends: removed.
command({request: {id: 10, url: url("call/end"), body: {callEnd: {code: 410, phrase: "Removed"}}}});
waitFor(function () { return teams().state === "reconnecting"; }, "the end: " + kvn.route("teams"), 5000);
expectEqual(teams().error, "Kavren was removed from the meeting (Removed)", "the end's text");
expectEqual(teams().participants.length, 0, "the roster is gone with the call");

// The channel's failures, each on a fresh attempt.
var failures = [
    [{send: "0::"}, "Teams closed the push channel"],
    [{drop: true}, "The connection to Teams was lost (the connection was closed)"],
    [{send: '5:::{"name":"trouter.connected","args":[{}]}'}, "Teams' push channel gave no address"],
    [{rawText: "333a3a3ac328"}, "The connection to Teams was lost (WebSocket text that is not UTF-8)", 1007],
];
failures.forEach(function (f) {
    var conn = joinFresh();
    command(f[0]);
    waitFor(function () { return teams().state === "reconnecting"; }, f[1] + ": " + kvn.route("teams"), 5000);
    expectEqual(teams().error, f[1], "the failure's text");
    if (f[2]) {
        var closed = function () { return pushLog().filter(function (e) { return e.event === "closed" && e.conn === conn; }); };
        waitFor(function () { return closed().length === 1; }, "the peer sees the end", 5000);
        expectEqual(closed()[0].code, f[2], "the close code the peer got");
    }
});
kvn.exec("TeamsLeaveMeeting");
"teams push ok";
