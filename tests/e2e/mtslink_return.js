// netns: meet
// time-limit: 60
// The return feed into an MTS Link meeting (mtslink_return.peers.sh: the
// fake's aiortc media server notes what it decodes of the program's
// camera and sound). On a 1920x1080 output the programme is #2080C0 and
// the master carries the Test Tone Input's 1 kHz beside the MTS Link
// input's meeting tone (440 Hz): aiortc sees #2080C0 at 1280x720 and hears
// the 1 kHz without the 440 Hz, the mix-minus. Muting silences the sound
// while the pictures go on; a 1440x1080 output sends 960x720; leaving ends
// both within a second; video source "None" sends no pictures.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
function mts() { return JSON.parse(kvn.route("mtslink")); }
function lines(name) {
    return jsonLines(name);
}
function returned(kind) { return lines("mtslink-media.jsonl").filter(function (e) { return e.kind === kind; }); }
function last(kind) { var all = returned(kind); return all[all.length - 1]; }
function now() { return Date.now() / 1000; }
// A second of return sound after `since` that passes `test`, while
// pictures still come (unless `soundOnly`).
function soundAfter(since, test, what, soundOnly) {
    waitFor(function () {
        return returned("return-audio").some(function (e) { return e.t > since + 1 && test(e); }) &&
            (soundOnly || returned("return-video").some(function (e) { return e.t > since + 1; }));
    }, what, 15000);
}

var blue = kvn.addInput("Colour", '{"colour":"#2080C0"}');
expectEqual(kvn.exec("CutDirect", blue), "", "the programme");
var tone = kvn.addInput("AudioInput", JSON.stringify({audioDeviceLabel: "Test Tone Input"}));
expectEqual(kvn.exec("AudioOn", tone), "", "the test tone on the master");
var p1 = kvn.addInput("MtsLink", JSON.stringify({params: {participant: "p1", resolution: "720P", data: "Video"}}));
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", "https://mtslink.kavren.test/j/123/456"), "", "MtsLinkJoinMeeting");
waitFor(function () { return mts().state === "connected"; }, "connected: " + kvn.route("mtslink"), 10000);
["AudioAutoOff", "AudioOn"].forEach(function (f) { expectEqual(kvn.exec(f, p1), "", f + ": the meeting on the master"); });
waitFor(function () { return Number(kvn.postMeters(p1).split(",")[0]) > 0.05; }, "the meeting's tone on its input", 10000);

// A second of sound is enough to start on: soundAfter waits for the second
// that shows the mix-minus, however many come before it.
waitFor(function () { return returned("return-video").length >= 2 && returned("return-audio").length >= 1; },
        "the return at aiortc", 15000);
var v = last("return-video");
expectEqual([v.w, v.h], [1280, 720], "the return's size");
expectTrue(nearHex(v.rgb, "2080C0", 24), "the programme's colour: " + v.rgb);
soundAfter(0, function (e) { return e.a1000 > 0.1 && e.a440 < e.a1000 / 100; },
           "the tone without the meeting (40 dB apart)");
kvn.log("return sound at aiortc: " + JSON.stringify(last("return-audio")));

// A 4:3 production: 960x720 pictures.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1440x1080"}}));
waitFor(function () { var e = last("return-video"); return e.w === 960 && e.h === 720; },
        "960x720 pictures of a 1440x1080 output", 10000);

var muted = now();
expectEqual(kvn.exec("MtsLinkMuteSelf"), "", "MtsLinkMuteSelf");
soundAfter(muted, function (e) { return e.rms < 0.001; }, "silence while muted, pictures going on");
var unmuted = now();
expectEqual(kvn.exec("MtsLinkUnMuteSelf"), "", "MtsLinkUnMuteSelf");
soundAfter(unmuted, function (e) { return e.a1000 > 0.1; }, "the tone back");

var left = now();
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "MtsLinkLeaveMeeting");
waitFor(function () { return mts().state !== "connected"; }, "left", 5000);
waitFor(function () { return returned("return-end").length >= 2; }, "the return's tracks end at aiortc", 10000);
returned("return-end").forEach(function (e) {
    expectTrue(e.last < left + 1, e.media + ": nothing a second after the leave (" + (e.last - left).toFixed(2) + " s)");
});

// Video source "None": the conference entry says so and no picture comes.
kvn.patchInput(p1, JSON.stringify({source: {params: {meeting: {videoSource: "None"}}}}));
var entries = lines("mtslink-fake.jsonl").filter(function (e) { return /hasVideo=/.test(e.body || ""); }).length;
var rejoined = now();
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", "https://mtslink.kavren.test/j/123/456"), "", "joined again");
waitFor(function () { return mts().state === "connected"; }, "connected again: " + kvn.route("mtslink"), 10000);
soundAfter(rejoined, function (e) { return e.a1000 > 0.1; }, "the sound again", true);
var bodies = lines("mtslink-fake.jsonl").filter(function (e) { return /hasVideo=/.test(e.body || ""); });
expectEqual(bodies[entries].body, "hasAudio=true&hasVideo=false", "the conference entry without video");
expectTrue(returned("return-video").every(function (e) { return e.t < rejoined; }), "no pictures without video");
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left again");
"mtslink return: " + mts().state;
