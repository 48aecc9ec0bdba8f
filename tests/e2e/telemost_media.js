// netns: meet
// time-limit: 60
// The Telemost session's media (test hook "telemost.session") against the
// meeting sandbox's fake media server (telemost_media.peers.sh, meet/):
// aiortc sends A's camera (#30A050) on v1, B's screen share on v2 and a
// 1 kHz tone; the program publishes #E04080 and its own 1 kHz tone, which
// aiortc decodes (telemost-media.json). The check reads what the fakes saw.
function session(request) { return kvn.hook("telemost.session", JSON.stringify(request)); }
function status() { return JSON.parse(session({status: 1})); }
function lines(file) {
    return jsonLines(file);
}
function sent(name) {
    return lines("telemost-ws.jsonl").filter(function (e) {
        return e["in"] && JSON.parse(e["in"])[name] !== undefined;
    }).map(function (e) { return JSON.parse(e["in"])[name]; });
}
function near(colour, r, g, b) {
    var v = parseInt(colour.substring(1), 16);
    return Math.abs((v >> 16 & 255) - r) <= 10 && Math.abs((v >> 8 & 255) - g) <= 10 && Math.abs((v & 255) - b) <= 10;
}
function line(media, mid) { return media.video.filter(function (v) { return v.mid === mid; })[0]; }
function received() { return kvn.fileExists("telemost-media.json") ? JSON.parse(kvn.readFile("telemost-media.json")) : {}; }

expectEqual(session({endpoints: {stunProbe: "198.51.100.1"}, colour: "#E04080"}), "", "the probe host and colour");
expectEqual(session({join: "12345678901", name: "Kavren", publish: true}), "", "join publishing");
waitFor(function () { return status().state === "connected"; }, "connected: " + session({status: 1}), 10000);
waitFor(function () { return status().media.video.length === 4 && status().media.slots.length === 2; },
        "four video lines and the slots: " + JSON.stringify(status().media), 10000);
expectEqual(session({want: {A: [640, 360]}}), "", "want A");
waitFor(function () {
    var p = status().pictures.A;
    return p && p.count >= 10 && near(p.colour, 0x30, 0xA0, 0x50);
}, "A's pictures in A's colour: " + JSON.stringify(status().pictures), 15000);
waitFor(function () { return status().sound.blocks >= 100; }, "the meeting's sound: " + JSON.stringify(status().sound), 10000);
var s = status();
expectTrue(Math.abs(s.sound.hz - 1000) <= 50, "a 1 kHz meeting sound: " + s.sound.hz);
expectEqual(s.pictures["B#share"], undefined, "no pictures of B's screen share");
var v1 = line(s.media, "v1"), v2 = line(s.media, "v2");
expectTrue(v1.peer === "A" && v1.active === true && v1.sharing === false && v1.frames > 0, "v1: " + JSON.stringify(v1));
expectTrue(v2.peer === "B" && v2.sharing === true && v2.active === false, "v2: " + JSON.stringify(v2));
expectEqual(s.media.audio.length, 2, "two audio lines");
waitFor(function () { return status().media.audio.every(function (a) { return a.packets > 0; }); },
        "both audio lines count packets: " + JSON.stringify(status().media.audio), 5000);
var wanted = sent("setSlots").filter(function (p) { return p.slots[0].width === 640; });
expectTrue(wanted.length > 0 && wanted[0].slots.length === 8 && wanted[0].slots[0].height === 360, "8 slots, A's 640x360");

// The program's picture and sound at aiortc.
waitFor(function () {
    var r = received();
    return r.video && r.video.length === 5 && Math.abs(r.video[0] - 0xE0) <= 10 && Math.abs(r.video[1] - 0x40) <= 10
        && Math.abs(r.video[2] - 0x80) <= 10 && r.audio && Math.abs(r.audio[0] - 1000) <= 20;
}, "aiortc decodes the colour and the tone: " + JSON.stringify(received()), 20000);
expectTrue(status().media.send.frames > 0, "send frames: " + JSON.stringify(status().media.send));
var described = sent("updatePublisherTrackDescription");
expectEqual(described.length, 1, "one track description after the answer");
expectEqual(described[0].publisherTrackDescriptions.map(function (d) { return d.mid; }), ["0", "1"], "audio and video");

expectEqual(session({sending: {video: false, audio: true}}), "", "video off");
waitFor(function () { return sent("updateMe").length === 1; }, "updateMe", 5000);
expectEqual(sent("updatePublisherTrackDescription")[1].publisherTrackDescriptions.map(function (d) { return d.mid; }),
            ["0"], "only the audio entry");
expectEqual(sent("updateMe")[0].sendVideo, false, "updateMe without video");
expectEqual(status().media.send.video, false, "the statistics say so");
expectEqual(session({leave: 1}), "", "leave");
"telemost.session: media both ways";
