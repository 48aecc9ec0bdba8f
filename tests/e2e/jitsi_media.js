// netns: meet
// time-limit: 90
// A Jitsi meeting's media against the sandbox's fake focus, which is the
// aiortc bridge too (jitsi_media.peers.sh): Alice's red camera and 440 Hz,
// Bob's green camera and 660 Hz reach their own inputs (decoded pixels,
// the outside /snapshot.jpg, the XML state's meter, the frame counters);
// the focus logs our session-accept; a direct offer from Alice and one from
// a stranger calling itself the focus are declined and change nothing;
// Bob's camera removed stops his input; the focus ending the session makes
// the service join again.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}, display: {outputSize: "1280x720"}}));
function jitsi() { return JSON.parse(kvn.route("jitsi")); }
function jitsiInput(key) { return jitsi().inputs.filter(function (i) { return i.key === key; })[0]; }
function input(key) { return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0]; }
function lines(file) {
    return jsonLines(file);
}
function meter(key) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = /meterF1="([^"]*)"/.exec(tag);
    return found ? Number(found[1]) : -1;
}
var asked = 0;
function fromOutside(what) {
    asked += 1;
    kvn.writeFile("req-" + asked + "-" + what + ".png", "");
    var answer = "resp-" + asked + ".out";
    waitFor(function () { return kvn.fileExists(answer); }, "the answer to " + what, 20000);
    return answer;
}
var control = 0;
function focus(what) {
    control += 1;
    kvn.writeFile("focus-control/" + control + "-" + what + ".req", "");
    waitFor(function () { return kvn.fileExists("focus-control/" + control + ".done"); }, what, 10000);
}
// Frames of an input that stop growing (two readings 500 ms apart agree).
function stalled(key) {
    var before = jitsiInput(key).frames;
    kvn.sleep(500);
    return jitsiInput(key).frames === before;
}

// Named: the room lists its occupants in no fixed order.
var a = kvn.addInput("Jitsi", JSON.stringify({params: {participant: "Alice"}}));
var b = kvn.addInput("Jitsi", JSON.stringify({params: {participant: "Bob"}}));
expectEqual(kvn.exec("JitsiJoinMeeting", a, "https://meet.kavren.test/BarRoom"), "", "JitsiJoinMeeting");
waitFor(function () { return jitsi().state === "connected"; }, "connected: " + kvn.route("jitsi"), 20000);
waitFor(function () { return jitsiInput(a).frames > 10 && jitsiInput(b).frames > 10; },
        "pictures on both inputs: " + kvn.route("jitsi"), 15000);
waitFor(function () { return input(a).title === "Alice" && input(b).title === "Bob"; }, "the titles", 5000);

expectTrue(kvn.saveView("Input " + input(a).number, "alice.png"), "saving Alice's view");
kvn.log("expect-pixel alice.png 640,360 #FF0000 24");
expectTrue(kvn.saveView("Input " + input(b).number, "bob.png"), "saving Bob's view");
kvn.log("expect-pixel bob.png 640,360 #00FF00 24");
expectEqual(kvn.exec("CutDirect", a), "", "CutDirect");
waitFor(function () { return outputIs([[960, 540, "#FF0000"]]); }, "the cut drawn", 10000);
kvn.log("expect-pixel " + fromOutside("snapshot") + " 640,360 #FF0000 24");
waitFor(function () { return meter(a) > 0.01; }, "Alice's tone on her meter", 5000);

// Our answer as the focus saw it.
var accept = lines("focus.jsonl").filter(function (e) { return e.kind === "jingle" && e.action === "session-accept"; });
expectEqual(accept.length, 1, "one session-accept");
var program = accept[0].from;
var byName = {};
accept[0].contents.forEach(function (c) { byName[c.name] = c; });
var nick = byName.video.sources[0].name.replace(/-v0$/, "");
var occupant = "barroom@conference.meet.kavren.test/" + nick;
expectTrue(lines("focus.jsonl").some(function (e) { return e.kind === "presence" && e.from === occupant; }),
           "our occupant " + occupant + " names our sources");
expectEqual(accept[0].contents.map(function (c) { return c.name; }), ["audio", "video", "data"], "the contents");
["audio", "video", "data"].forEach(function (n) {
    var c = byName[n];
    expectEqual([c.creator, c.transport.ufrag, c.transport.pwd, c.transport.candidates, c.transport.hash,
                 c.transport.setup], ["responder", true, true, 0, "sha-256", "active"], n + "'s transport");
    expectEqual(c.senders, n === "data" ? null : "both", n + "'s senders");
    expectEqual(c.transport.sctpmap, n === "data" ? "5000" : null, n + "'s SCTP map");
});
expectEqual([byName.video.sources[0].name, byName.video.sources[0].videoType, byName.video.sources[0].msid],
            [nick + "-v0", "camera", [nick + "-video-0-1 " + nick + "-v0"]], "our camera source");
expectEqual([byName.audio.sources[0].name, byName.audio.sources[0].msid],
            [nick + "-a0", [nick + "-audio-0-1 " + nick + "-a0"]], "our sound source");
waitFor(function () {
    return lines("focus.jsonl").some(function (e) { return e.kind === "bridge" && e.state === "connected"; });
}, "aiortc's DTLS took our fingerprint", 5000);

// The bridge channel: our constraints (both cameras at the inputs' 720P,
// compact, keys ascending) and our camera's type; the bridge's dominant
// speaker reaches the roster.
function colibri(kind) {
    return lines("focus.jsonl").filter(function (e) {
        return e.kind === "colibri" && JSON.parse(e.text).colibriClass === kind;
    }).map(function (e) { return e.text; });
}
var wantedBoth = '{"colibriClass":"ReceiverVideoConstraints","constraints":{"alice-v0":{"maxHeight":720},' +
                 '"bob-v0":{"maxHeight":720}},"defaultConstraints":{"maxHeight":0},"lastN":-1,' +
                 '"onStageSources":["alice-v0","bob-v0"],"selectedSources":[]}';
waitFor(function () { return colibri("ReceiverVideoConstraints").indexOf(wantedBoth) >= 0; },
        "the constraints at the bridge", 5000);
expectEqual(colibri("SourceVideoTypeMessage"),
            ['{"colibriClass":"SourceVideoTypeMessage","sourceName":"' + nick + '-v0","videoType":"camera"}'],
            "our camera's type");
waitFor(function () {
    return jitsi().participants.some(function (p) { return p.name === "Alice" && p.talking; });
}, "Alice speaking: " + kvn.route("jitsi"), 5000);
var media = jitsi().media;
expectEqual(media.video.map(function (v) { return [v.peer, v.active, v.codec]; }).sort(),
            [["alice", true, "vp8"], ["bob", true, "vp8"]], "the received streams");
expectTrue(media.packets > 100 && media.unknown === 0, "packets routed: " + JSON.stringify(media));

// Direct offers: from Alice's occupant address and from a stranger whose
// resource is "focus". Both are declined; the session runs on.
kvn.writeFile("alice.in.p2p", occupant);
kvn.writeFile("mallory.in.p2p", program);
waitFor(function () { return lines("alice.in.jingle").length > 0 && lines("mallory.in.jingle").length > 0; },
        "the declines", 10000);
[lines("alice.in.jingle")[0], lines("mallory.in.jingle")[0]].forEach(function (d, i) {
    expectEqual([d.action, d.reason], ["session-terminate", ["decline"]], "decline " + i);
});
expectEqual(lines("mallory.in.jingle")[0].sid, "p2p-mallory", "the stranger's sid");
var framesBefore = jitsiInput(a).frames;
waitFor(function () { return jitsiInput(a).frames > framesBefore + 5; }, "Alice's pictures go on", 5000);
expectEqual(jitsi().state, "connected", "still connected");
expectEqual(lines("focus.jsonl").filter(function (e) { return e.kind === "jingle" && e.action === "session-accept"; }).length,
            1, "no second session");

// Bob's camera removed: his input stops, Alice's goes on.
focus("remove-bob");
waitFor(function () { return stalled(b); }, "Bob's pictures stop", 5000);
framesBefore = jitsiInput(a).frames;
waitFor(function () { return jitsiInput(a).frames > framesBefore + 5; }, "Alice's pictures still", 5000);

// The focus ends the session: reconnecting, then connected again.
focus("terminate");
waitFor(function () { return jitsi().state === "reconnecting"; }, "reconnecting: " + kvn.route("jitsi"), 5000);
waitFor(function () { return jitsi().state === "connected"; }, "connected again: " + kvn.route("jitsi"), 20000);
framesBefore = jitsiInput(b).frames;
waitFor(function () { return jitsiInput(b).frames > framesBefore + 5; }, "Bob back in the new session", 10000);
expectEqual(kvn.exec("JitsiLeaveMeeting"), "", "JitsiLeaveMeeting");
"jitsi media: " + jitsi().state;
