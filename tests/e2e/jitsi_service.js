// netns: meet
// time-limit: 90
// The Jitsi module's service, functions and "jitsi" route against the
// meeting sandbox's fakes (jitsi_service.peers.sh): joining and leaving by
// function, the state document from outside (curl), the input's card
// (tesseract on /snapshot.jpg), the setup in the saved preset (jq), a
// server without config.js, a refused conference retried, prosody stopped
// and started again. No media yet: a joined meeting stays "joining".
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
function jitsi() { return JSON.parse(kvn.route("jitsi")); }
var asked = 0;
function fromOutside(what) {
    asked += 1;
    kvn.writeFile("req-" + asked + "-" + what + ".png", "");
    var answer = "resp-" + asked + ".out";
    waitFor(function () { return kvn.fileExists(answer); }, "the answer to " + what, 20000);
    return answer;
}
function lines(file) {
    return jsonLines(file);
}
var control = 0;
function peer(what) {
    control += 1;
    kvn.writeFile("meet-control/" + control + "-" + what + ".req", "");
    waitFor(function () { return kvn.fileExists("meet-control/" + control + ".done"); }, what, 15000);
}
// The input's card, read back once its pictures since `since` (the count
// before the change it shows, 0 unless given) are in.
function cardReads(text, since) {
    picturesSettled(key, "the card", since || 0);
    var answer = fromOutside("snapshot");
    kvn.log("expect-text " + answer + " 40,400,1200,100 " + text);
}

expectEqual(kvn.exec("JitsiJoinMeeting", "", "https://meet.kavren.test/BarRoom"), "No Jitsi input", "without an input");
expectEqual(kvn.exec("JitsiFoo"), "Function not found: JitsiFoo", "not one of the six");
var colour = kvn.addInput("Colour");
var key = kvn.addInput("Jitsi");
expectEqual(kvn.exec("JitsiJoinMeeting", "", "hello"),
            "Value must be a meeting link (https://<space>.ktalk.ru/<room> or https://<jitsi server>/<room>)",
            "not a link");
expectEqual(kvn.exec("JitsiJoinMeeting", "", ""),
            "No meeting link: Value = https://<space>.ktalk.ru/<room> or https://<jitsi server>/<room>", "no link");
expectEqual(jitsi().state, "idle", "nothing started");

// Input naming a colour input: the first Jitsi input is used.
expectEqual(kvn.exec("JitsiJoinMeeting", colour, " meet.kavren.test/BarRoom "), "", "JitsiJoinMeeting");
waitFor(function () { return jitsi().participants.length === 1; }, "Alice: " + kvn.route("jitsi"), 10000);
var doc = JSON.parse(kvn.readFile(fromOutside("jitsi")));
expectEqual(doc.state, "joining", "joining (no media yet)");
expectEqual(doc.text, "Connecting…", "its text");
expectEqual(doc.meeting, "BarRoom", "the room");
expectEqual(doc.ktalk, false, "not a Kontur Talk room");
expectEqual(doc.participants, [{id: "alice", muted: false, name: "Alice", share: true, talking: false, video: false}],
            "Alice");
expectEqual(doc.inputs.length, 1, "only the Jitsi input");
expectEqual(doc.inputs[0].key, key, "the input");
expectEqual(doc.inputs[0].params.meeting.link, "https://meet.kavren.test/BarRoom", "its setup");
expectEqual(doc.inputs[0].params.resolution, "720P", "its resolution");
expectEqual([doc.media.state, doc.media.packets, doc.media.video, doc.media.audio, "send" in doc.media, "twcc" in doc.media],
            ["connecting", 0, [], [], false, false], "no media session yet");
expectEqual(kvn.exec("SavePreset", "", "meeting.kavr"), "", "SavePreset");
kvn.log("expect-jq meeting.kavr [.. | objects | select(.type? == \"Jitsi\")][0].source.params.meeting.link == \"https://meet.kavren.test/BarRoom\"");
expectEqual(kvn.exec("CutDirect", key), "", "CutDirect");
cardReads("Connecting");

expectEqual(kvn.exec("JitsiSelectParticipantByName", "", "Alice"), "", "JitsiSelectParticipantByName");
waitFor(function () { return jitsi().inputs[0].params.participant === "Alice"; }, "the participant stored");

var joined = sourcePictures(key);
expectEqual(kvn.exec("JitsiLeaveMeeting"), "", "JitsiLeaveMeeting");
var left = jitsi();
expectEqual([left.state, left.error, left.participants], ["idle", "Disconnected", []], "left");
cardReads("Disconnected", joined);

// A Kontur Talk space through the service: flagged in the document, its
// brand on the input's not-connected card.
var idle = sourcePictures(key);
expectEqual(kvn.exec("JitsiJoinMeeting", "", "https://kavren.ktalk.ru/TalkRoom"), "", "a Kontur Talk room");
waitFor(function () { var d = jitsi(); return d.ktalk === true && d.state === "joining"; },
        "Kontur Talk joining: " + kvn.route("jitsi"), 10000);
expectEqual(jitsi().meeting, "TalkRoom", "the Kontur Talk room");
picturesSettled(key, "the Kontur Talk card", idle);
kvn.log("expect-text " + fromOutside("snapshot") + " 0,180,1280,190 Kontur Talk");
expectEqual(kvn.exec("JitsiLeaveMeeting"), "", "leaving Kontur Talk");

// A host that is no Jitsi Meet server.
expectEqual(kvn.exec("JitsiJoinMeeting", "", "https://plain.kavren.test/Room"), "", "a plain host");
waitFor(function () { return jitsi().state === "failed"; }, "failed: " + kvn.route("jitsi"), 10000);
expectEqual(jitsi().text, "Error: plain.kavren.test is not a Jitsi Meet server (no config.js)", "its text");

// The focus refuses the conference: reconnecting, asked again.
expectEqual(kvn.exec("JitsiJoinMeeting", "", "https://meet.kavren.test/refused"), "", "a refused room");
waitFor(function () { return jitsi().state === "reconnecting"; }, "reconnecting: " + kvn.route("jitsi"), 10000);
expectEqual(jitsi().text, "Reconnecting… (The server did not open the conference)", "its text");
waitFor(function () {
    return lines("focus.jsonl").filter(function (e) { return e.kind === "conference" && e.room.indexOf("refused@") === 0; }).length >= 2;
}, "asked again", 10000);

// Prosody goes and comes back: reconnecting, then Alice again.
expectEqual(kvn.exec("JitsiJoinMeeting", "", "https://meet.kavren.test/BarRoom"), "", "BarRoom again");
waitFor(function () { return jitsi().state === "joining" && jitsi().participants.length === 1; }, "Alice", 10000);
peer("stop-prosody");
waitFor(function () { return jitsi().state === "reconnecting"; }, "reconnecting after the loss", 10000);
expectTrue(jitsi().error.indexOf("The connection to the meeting was lost (") === 0, "the loss: " + jitsi().error);
peer("start-prosody");
// Without media the attempt stays "reconnecting" while in the room.
waitFor(function () { return jitsi().participants.length === 1; }, "Alice again", 20000);
expectEqual(jitsi().state, "reconnecting", "in the room again, no media yet");
// The program quits while joining: the service goes at aboutToQuit.
"jitsi service: " + jitsi().text;
