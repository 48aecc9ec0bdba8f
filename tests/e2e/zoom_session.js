// A simulated Zoom meeting through the stand-in plug-in: joined by
// ZoomJoinMeeting, judged by /zoom (asked from outside with curl) and by
// what the plug-in recorded; the plug-in killed and restarted; leaving
// keeps it running; at the end it gets "quit" and nothing is left in the
// run-time folder (zoom_session.check.sh).
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna,Ben --record record.jsonl --scenario scenario.json
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
function zoom() { return JSON.parse(kvn.route("zoom")); }
function received() {
    return jsonLines("record.jsonl");
}
function pids() {
    return received().filter(function (m) { return m["#start"]; }).map(function (m) { return m["#start"]; });
}

var key = kvn.addInput("Zoom");
expectEqual(kvn.exec("ZoomJoinMeeting", "", "123-456-789,pw,x"), "", "ZoomJoinMeeting");
function chatHas(from, text) {
    return zoom().chat.some(function (l) { return l.from === from && l.text === text; });
}
waitFor(function () { return zoom().state === "connected" && chatHas("", "Cara joined") && chatHas("Anna", "hi"); },
        10000, "the meeting: " + kvn.route("zoom"));
var seen = JSON.parse(curlRequest("zoom"));
expectEqual(seen.state, "connected", "/zoom from outside");
expectEqual(seen.sim, true, "a simulated plug-in");
expectEqual(seen.participants.map(function (p) { return p.name; }), ["Kavren", "Anna", "Ben", "Cara"],
            "participants");
expectEqual(seen.participants[0].me, true, "the program's own entry");
expectEqual(seen.inputs.map(function (i) { return i.key; }), [key], "the Zoom input");
expectEqual(seen.inputs[0].params.meeting.id, "123456789", "the set-up stored with the input");

// The session's messages (the media's streams and blocks, which the
// routing and the return feed ask for, apart).
var media = ["shm", "sub", "unsub", "audio", "unaudio", "ret"];
function session() {
    return received().filter(function (m) { return m.t && media.indexOf(m.t) < 0; });
}
var types = session().map(function (m) { return m.t; });
expectEqual(types, ["hello", "auth", "sound", "join"], "what the plug-in received");
var first = session();
expectEqual(first[1].jwt, "simulator", "the simulator's authorisation");
expectEqual(first[3], {capture: "Recording", host: false, maxRes: "720P", meeting: "123456789", name: "Kavren",
                       password: "pw,x", recToken: "", t: "join", zak: ""}, "the join");

expectEqual(kvn.exec("ZoomSelectParticipantByName", "", "Ben"), "", "ZoomSelectParticipantByName");
expectEqual(zoom().inputs[0].params.participant, "Ben", "the input's participant");
expectEqual(kvn.exec("ZoomMuteSelf"), "", "ZoomMuteSelf");
waitFor(function () { return zoom().mutedSelf === true; }, 5000, "muted");
waitFor(function () { return kvn.readFile("record.jsonl").indexOf('{"on":true,"t":"mute"}') >= 0; }, 5000,
        "the mute message");

// Killed from outside: reconnecting, then a new process joins again.
var pid = pids()[0];
expectEqual(curlRequest("kill_" + pid), "killed", "kill -9 of the plug-in");
waitFor(function () { return zoom().state === "reconnecting"; }, 4000, "reconnecting: " + kvn.route("zoom"));
var took = waitFor(function () { return zoom().state === "connected" && pids().length === 2; }, 4000,
                   "connected again: " + kvn.route("zoom"));
kvn.log("reconnected " + took + " ms after the loss was seen");
var second = pids()[1];
expectTrue(second !== pid, "a new plug-in process");

// Leaving keeps the plug-in.
expectEqual(kvn.exec("ZoomLeaveMeeting"), "", "ZoomLeaveMeeting");
var left = zoom();
expectEqual([left.state, left.error], ["idle", "Disconnected"], "left");
waitFor(function () { return received().filter(function (m) { return m.t === "leave"; }).length === 1; }, 5000,
        "the leave message");
expectEqual(pids().length, 2, "no new process");
expectEqual(curlRequest("alive_" + second), "yes", "the plug-in still runs");
kvn.writeFile("plugin.pid", String(second));
"zoom session ok";
