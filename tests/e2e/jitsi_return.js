// netns: meet
// time-limit: 90
// The return feed into a Jitsi meeting (jitsi_return.peers.sh: the fake
// focus is the aiortc bridge and records what it decodes of the program's
// camera and sound). The programme is green, the master carries the Test
// Tone Input's 1 kHz and Alice's 440 Hz from her Jitsi input: aiortc's
// pictures are green 1280x720, three of every five frames drawn, its sound
// holds the tone without Alice, the master both (jitsi_return.check.sh: the
// mix-minus). The bridge channel's constraints follow the input's
// resolution; muting silences the sound while Opus still flows; leaving
// ends the return.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}, display: {outputSize: "1280x720"}}));
function jitsi() { return JSON.parse(kvn.route("jitsi")); }
function lines(file) {
    return jsonLines(file);
}
function returned(kind) { return lines("return.jsonl").filter(function (e) { return e.kind === kind; }); }
function colibri(kind) {
    return lines("focus.jsonl").filter(function (e) {
        return e.kind === "colibri" && JSON.parse(e.text).colibriClass === kind;
    }).map(function (e) { return e.text; });
}
function constraints(height) {
    return '{"colibriClass":"ReceiverVideoConstraints","constraints":{"alice-v0":{"maxHeight":' + height + '}},' +
           '"defaultConstraints":{"maxHeight":0},"lastN":-1,"onStageSources":["alice-v0"],"selectedSources":[]}';
}
function now() { return Date.now() / 1000; }
// The RMS of a second of return sound that began after `since`.
function soundAfter(since, test, what) {
    waitFor(function () {
        return returned("return-audio").some(function (e) { return e.t > since + 1 && test(e.rms); });
    }, what + ": " + JSON.stringify(returned("return-audio").slice(-3)), 8000);
}

var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
expectEqual(kvn.exec("CutDirect", green), "", "the programme green");
var tone = kvn.addInput("AudioInput", JSON.stringify({audioDeviceLabel: "Test Tone Input"}));
expectEqual(kvn.exec("AudioOn", tone), "", "the test tone on the master");
var a = kvn.addInput("Jitsi", JSON.stringify({params: {participant: "Alice"}}));
expectEqual(kvn.exec("JitsiJoinMeeting", a, "https://meet.kavren.test/BarRoom"), "", "JitsiJoinMeeting");
waitFor(function () { return jitsi().state === "connected"; }, "connected: " + kvn.route("jitsi"), 20000);
["AudioAutoOff", "AudioOn"].forEach(function (f) { expectEqual(kvn.exec(f, a), "", f + ": Alice on the master"); });
// The master as recorded holds Alice beside the tone (the check), so that
// her absence from the return is the mix-minus's doing.
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {folder: "take", tracks: [
    {name: "master", source: "Master", inputs: [], enabled: true}]}}}));
expectEqual(kvn.exec("StartAudioRecording"), "", "recording the master");

// The picture at the bridge.
waitFor(function () { return returned("return-video").length >= 3; }, "three seconds of return pictures", 15000);
// The return takes 30 of the 50p production's frames a second: counted in
// the program's own figures over 100 frames drawn, three in five at least
// (drawn unevenly, on fewer than every tick, a drawn frame falls in a
// return slot more often), never more than one a frame; every picture
// handed to the encoder is sent or replaced by a newer one (what an
// encoder that cannot keep up on a busy machine loses, counted).
function sent() { return jitsi().media.send; }
kvn.renderGapsStart();
var s0 = sent();
waitForFrames(100, "100 frames drawn for the return");
var s1 = sent(), drawn = Number(kvn.renderGaps().split(",")[1]);
var offered = s1.offered - s0.offered, encoded = s1.frames - s0.frames, replaced = s1.replaced - s0.replaced;
var seen = returned("return-video");
var first = seen[1], last = seen[seen.length - 1];
kvn.log("return: " + offered + " pictures handed over in " + drawn + " frames drawn, " + encoded + " sent, " +
        replaced + " replaced; at the bridge " + ((last.frames - first.frames) / (last.pts - first.pts)).toFixed(1) +
        " a second of stream time, " + last.w + "x" + last.h + "; the program sent " + JSON.stringify(s1));
// One frame's hand-over may straddle each reading.
expectTrue(offered >= Math.floor(drawn * 3 / 5) - 2 && offered <= drawn + 2,
           offered + " return pictures for " + drawn + " frames drawn");
expectTrue(Math.abs(offered - encoded - replaced) <= 2,
           "every picture handed over sent or replaced: " + [offered, encoded, replaced]);
expectTrue(last.frames > first.frames, "the bridge decodes the return: " + JSON.stringify([first, last]));
expectEqual([last.w, last.h], [1280, 720], "the return's size");
kvn.log("expect-media " + last.png + " stream:0:width=1280");
kvn.log("expect-pixel " + last.png + " 640,360 #00FF00 24");
expectEqual(kvn.exec("StopAudioRecording"), "", "the master recorded");

// The bridge channel: constraints, our camera's type, the speaker, the statistics.
waitFor(function () { return colibri("ReceiverVideoConstraints").indexOf(constraints(720)) >= 0; },
        "Alice at 720: " + colibri("ReceiverVideoConstraints"), 5000);
var accept = lines("focus.jsonl").filter(function (e) { return e.kind === "jingle" && e.action === "session-accept"; });
var nick = accept[0].contents.filter(function (c) { return c.name === "video"; })[0].sources[0].name.replace(/-v0$/, "");
expectEqual(colibri("SourceVideoTypeMessage"),
            ['{"colibriClass":"SourceVideoTypeMessage","sourceName":"' + nick + '-v0","videoType":"camera"}'],
            "our camera's type");
waitFor(function () { return jitsi().participants.some(function (p) { return p.name === "Alice" && p.talking; }); },
        "Alice talking: " + kvn.route("jitsi"), 5000);
var media = jitsi().media;
var sentBefore = media.send.frames;
expectEqual(media.send.encoder, "libvpx VP8", "the return's encoder");
expectEqual(media.video.filter(function (v) { return v.peer === "alice"; }).map(function (v) { return v.active; }),
            [true], "Alice's stream active");
waitFor(function () { return jitsi().media.send.frames > sentBefore + 10; }, "the sent frames growing", 5000);
// aiortc's streams carry no transport-wide sequence numbers here: the
// feedback count is logged, not judged.
kvn.log("transport feedback: " + JSON.stringify(jitsi().media.twcc));
kvn.patchInput(a, JSON.stringify({source: {params: {participant: "Alice", resolution: "360P"}}}));
waitFor(function () { return colibri("ReceiverVideoConstraints").indexOf(constraints(360)) >= 0; },
        "Alice at 360: " + colibri("ReceiverVideoConstraints"), 5000);

// Muting: the presence says so, Opus still flows, silent; unmuting brings the tone back.
soundAfter(0, function (r) { return r > 0.05; }, "the return sound");
var muted = now();
expectEqual(kvn.exec("JitsiMuteSelf"), "", "JitsiMuteSelf");
expectEqual(jitsi().mutedSelf, true, "mutedSelf");
waitFor(function () {
    return lines("focus.jsonl").some(function (e) {
        return e.kind === "presence" && e.xml.indexOf('"' + nick + '-a0":{"audioType":"microphone","muted":true}') >= 0;
    });
}, "the presence's sound muted", 5000);
soundAfter(muted, function (r) { return r < 0.001; }, "silence while muted");
var unmuted = now();
expectEqual(kvn.exec("JitsiUnMuteSelf"), "", "JitsiUnMuteSelf");
soundAfter(unmuted, function (r) { return r > 0.05; }, "the tone back");

// Leaving ends the return: aiortc decodes no more than the program sent
// before it (a picture and a few sound packets may leave meanwhile).
var before = sent();
expectEqual(kvn.exec("JitsiLeaveMeeting"), "", "JitsiLeaveMeeting");
waitFor(function () {
    return ["return-video", "return-audio"].every(function (k) { return returned(k).some(function (e) { return e.final; }); });
}, "the bridge's return tracks end", 10000);
var lastPicture = returned("return-video").pop(), lastSound = returned("return-audio").pop();
expectTrue(lastPicture.frames <= before.frames + 2 && lastSound.blocks <= before.audioPackets + 5,
           "nothing sent after the leave: " + JSON.stringify([before, lastPicture, lastSound]));
"jitsi return: " + jitsi().state;
