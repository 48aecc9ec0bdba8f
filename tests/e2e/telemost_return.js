// netns: meet
// time-limit: 60
// The return feed into a Telemost meeting (telemost_return.peers.sh: the
// fake media server's aiortc end decodes what the program publishes,
// telemost-media.json). The programme is #C03020; the master carries a
// 440 Hz file and the Telemost input's meeting sound (the fake's 1 kHz):
// aiortc sees the Output's colour at 1280x720 and hears the 440 Hz without
// the meeting's own 1 kHz, the mix-minus. Muting silences the sound while
// the pictures go on; leaving ends both. A return of Output 2 showing the
// multiview has the engine draw it only while connected.
function telemost() { return JSON.parse(kvn.route("telemost")); }
function received() { return kvn.fileExists("telemost-media.json") ? JSON.parse(kvn.readFile("telemost-media.json")) : {}; }
function near(v, want) { return Math.abs(v - want) <= 24; }
// What aiortc decoded since `frames` pictures had come: `test` of the record.
function after(frames, test, what) {
    waitFor(function () { var r = received(); return r.frames > frames + 3 && test(r); },
            what + ": " + JSON.stringify(received()), 15000);
    return received();
}
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
var red = kvn.addInput("Colour", '{"colour":"#C03020"}');
expectEqual(kvn.exec("CutDirect", red), "", "the programme");
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Tone", loop: true}));
waitFor(function () { return input(tone).duration > 1000; }, "the tone's report", 5000);
expectEqual(kvn.exec("Play", tone), "", "the 440 Hz on the master");
var key = kvn.addInput("Telemost");
expectEqual(kvn.exec("TelemostJoinMeeting", key, "12345678901"), "", "TelemostJoinMeeting");
waitFor(function () { return telemost().state === "connected"; }, "connected: " + kvn.route("telemost"), 20000);
["AudioAutoOff", "AudioOn"].forEach(function (f) { expectEqual(kvn.exec(f, key), "", f + ": the meeting on the master"); });
waitFor(function () { return Number(kvn.postMeters(key).split(",")[0]) > 0.05; }, "the meeting's 1 kHz on its input", 10000);

var r = after(0, function (r) { return r.tones && r.tones["440"] > 0.1; }, "the return's picture and sound");
expectTrue(near(r.video[0], 0xC0) && near(r.video[1], 0x30) && near(r.video[2], 0x20), "the Output's colour: " + r.video);
expectEqual(r.video.slice(3), [1280, 720], "the return's size");
expectEqual(Math.round(r.audio[0]), 440, "the strongest pitch");
expectTrue(r.tones["1000"] < r.tones["440"] / 100, "no meeting sound in the return (40 dB below): " + JSON.stringify(r.tones));

expectEqual(kvn.exec("TelemostMuteSelf"), "", "TelemostMuteSelf");
r = after(r.frames, function (r) { return r.audio[1] < 0.001; }, "silence while muted, pictures going on");
expectEqual(kvn.exec("TelemostUnMuteSelf"), "", "TelemostUnMuteSelf");
r = after(r.frames, function (r) { return r.tones["440"] > 0.1; }, "the tone back");

expectEqual(kvn.exec("TelemostLeaveMeeting"), "", "TelemostLeaveMeeting");
waitFor(function () { return received().connected === false; }, "the publisher connection closed: " + JSON.stringify(received()), 10000);

// A return of "Output 2" showing the multiview: the engine draws the
// multiview while the return sends it, and stops once it has left.
expectEqual(kvn.exec("SetOutput2", "", "MultiView"), "", "Output 2 the multiview");
expectEqual(kvn.hook("multiview", "1"), "null", "nobody watches the multiview");
kvn.patchInput(key, JSON.stringify({source: {params: {meeting: {videoSource: "Output 2"}}}}));
expectEqual(kvn.exec("TelemostJoinMeeting", key, "12345678901"), "", "joined again");
waitFor(function () { return telemost().state === "connected"; }, "connected again: " + kvn.route("telemost"), 20000);
waitFor(function () { return kvn.hook("multiview", "1") !== "null"; }, "the multiview drawn for the return", 5000);
expectTrue(JSON.parse(kvn.hook("multiview", "1")).tiles.length > 0, "a layout: " + kvn.hook("multiview", "1"));
expectEqual(kvn.exec("TelemostLeaveMeeting"), "", "left again");
expectEqual(kvn.hook("multiview", "1"), "null", "the multiview let go");
"telemost return: " + telemost().state;
