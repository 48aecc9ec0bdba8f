// netns: meet
// time-limit: 60
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// The return feed into a Teams call (teams_return.peers.sh: the fake's
// aiortc main leg records what it decodes of the program's camera and
// sound, teams-return.mkv, and notes it in teams-return.jsonl). The media
// answer gives each H.264 type the parameters aiortc offered and sends on
// one line only, as its descriptions say. On a
// 1920x1080 output the programme is #2080C0 and the master carries a
// 440 Hz file beside the Teams input's meeting sound (the fake's 1 kHz):
// the recording (teams_return.check.sh) is H.264 1280x720 of #2080C0 at
// 30 pictures a second or fewer, its sound the 440 Hz without the 1 kHz,
// the mix-minus. Muting silences the sound within a second while the
// pictures go on; unmuting brings it back; leaving ends both within a
// second.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080"}}));
function teams() { return JSON.parse(kvn.route("teams")); }
function lines(name) {
    return jsonLines(name);
}
function requests(path) { return lines("teams-fake.jsonl").filter(function (r) { return r.path === path; }); }
function returned(kind) { return lines("teams-return.jsonl").filter(function (e) { return e.kind === kind; }); }
var commands = [];
function command(c) { commands.push(JSON.stringify(c)); kvn.writeFile("teams-push-cmd.jsonl", commands.join("\n") + "\n"); }
function now() { return Date.now() / 1000; }
// The first tenth of sound after `since` that passes `test`; then every
// later tenth up to `until` (if given) passes it too.
function soundFrom(since, test, what) {
    waitFor(function () { return returned("return-audio").some(function (e) { return e.t > since && test(e); }); },
            what, 10000);
    return returned("return-audio").filter(function (e) { return e.t > since && test(e); })[0].t;
}

var work = kvn.readFile("work-folder.txt");
var blue = kvn.addInput("Colour", '{"colour":"#2080C0"}');
expectEqual(kvn.exec("CutDirect", blue), "", "the programme");
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Tone", loop: true}));
waitFor(function () { return input(tone).duration > 1000; }, "the tone's report", 5000);
expectEqual(kvn.exec("Play", tone), "", "the 440 Hz on the master");

kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token", tone: 1000, record: true}));
var p1 = kvn.addInput("Teams", JSON.stringify({params: {participant: "P1", resolution: "720P"}}));
expectEqual(kvn.exec("TeamsJoinMeeting", p1, "https://teams.kavren.test/meet/4242?p=pw"), "", "TeamsJoinMeeting");
waitFor(function () { return lines("teams-push.jsonl").some(function (e) { return e.event === "open"; }); }, "the push channel", 15000);
command({send: "1::"});
command({send: '5:::{"name":"trouter.connected","args":[{"surl":"https://push.teams.kavren.test/surl"}]}'});
waitFor(function () { return teams().state === "waiting"; }, "the lobby: " + kvn.route("teams"), 10000);
command({admit: true});
waitFor(function () { return teams().state === "connected"; }, "connected: " + kvn.route("teams"), 10000);

// The media answer beside aiortc's offer: every H.264 type of a video line
// answered with the profile and packetization mode offered; only the line
// the camera goes out on sends (msid, sendrecv), as the descriptions say.
function sdpSections(text) {
    return text.split(/\r?\n(?=m=)/).slice(1).map(function (s) {
        var lines = s.split(/\r?\n/);
        var mid = lines.filter(function (l) { return l.indexOf("a=mid:") === 0; })[0].substr(6);
        return {mid: mid, kind: lines[0].substr(2).split(" ")[0], lines: lines};
    });
}
function h264Of(section) {
    var out = {};
    section.lines.forEach(function (l) {
        var rtpmap = l.match(/^a=rtpmap:(\d+) H264\//i);
        if (rtpmap)
            out[rtpmap[1]] = "";
    });
    section.lines.forEach(function (l) {
        var fmtp = l.match(/^a=fmtp:(\d+) (.*)$/);
        if (fmtp && fmtp[1] in out) {
            var read = function (name) { var m = fmtp[2].match(new RegExp("(^|;)" + name + "=([^;]*)")); return m ? m[2] : ""; };
            out[fmtp[1]] = read("profile-level-id").toLowerCase() + " mode " + read("packetization-mode");
        }
    });
    return out;
}
waitFor(function () { return requests("/mediaAnswer").length > 0; }, "the media answer", 10000);
var mediaAnswer = JSON.parse(requests("/mediaAnswer")[0].body).mediaAnswer.mediaContent;
var offered = sdpSections(kvn.readFile("teams-offer.ngc")).filter(function (s) { return s.kind === "video"; });
var answered = sdpSections(mediaAnswer.blob);
function answeredLine(mid) { return answered.filter(function (s) { return s.mid === mid; })[0]; }
offered.forEach(function (line) {
    var types = h264Of(line);
    expectEqual(Object.keys(types).length, 2, "aiortc offers two H.264 types on " + line.mid + ": " + JSON.stringify(types));
    expectEqual(h264Of(answeredLine(line.mid)), types, "line " + line.mid + " answered as offered");
});
var sending = mediaAnswer.mediaDescriptions.descriptions.filter(function (d) { return d.direction === "sendrecv"; });
expectEqual(sending.map(function (d) { return d.mid; }), [offered[0].mid], "one line sends: the first camera line");
mediaAnswer.mediaDescriptions.descriptions.forEach(function (d) {
    var lines = answeredLine(d.mid).lines;
    expectTrue(lines.indexOf("a=" + d.direction) >= 0, "line " + d.mid + " is " + d.direction + " in the blob too");
    expectEqual(lines.some(function (l) { return l.indexOf("a=msid:") === 0; }), d.direction === "sendrecv",
                "msid on line " + d.mid + " only where it sends");
});
["AudioAutoOff", "AudioOn"].forEach(function (f) { expectEqual(kvn.exec(f, p1), "", f + ": the meeting on the master"); });
waitFor(function () { return Number(kvn.postMeters(p1).split(",")[0]) > 0.05; }, "the meeting's 1 kHz on its input", 10000);

// The return at aiortc: a stretch of sound and pictures for the check.
waitFor(function () { return returned("return-video").length > 0 && returned("return-audio").length > 0; },
        "the return at aiortc", 15000);
var first = returned("return-audio")[0].t;
soundFrom(first + 2.5, function (e) { return e.rms > 0.05; }, "2.5 s of the return's sound");
var v = returned("return-video").slice(-1)[0];
expectEqual([v.w, v.h], [1280, 720], "the return's size at aiortc");

var muted = now();
expectEqual(kvn.exec("TeamsMuteSelf"), "", "TeamsMuteSelf");
var silent = soundFrom(muted, function (e) { return e.rms < 0.001; }, "silence while muted");
expectTrue(silent - muted < 1.1, "silent " + (silent - muted).toFixed(2) + " s after the mute");
waitFor(function () { return returned("return-audio").some(function (e) { return e.t > silent + 1; }); }, "a second muted", 5000);
expectTrue(returned("return-audio").every(function (e) { return e.t <= silent || e.rms < 0.001; }), "silent while muted");
expectTrue(returned("return-video").some(function (e) { return e.t > silent + 0.5; }), "pictures while muted");
var unmuted = now();
expectEqual(kvn.exec("TeamsUnMuteSelf"), "", "TeamsUnMuteSelf");
var back = soundFrom(unmuted, function (e) { return e.rms > 0.05; }, "the sound back");
expectTrue(back - unmuted < 1.1, "the sound back " + (back - unmuted).toFixed(2) + " s after the unmute");
kvn.log("return at aiortc: silent " + (silent - muted).toFixed(2) + " s after the mute, back " +
        (back - unmuted).toFixed(2) + " s after the unmute");

// Enough pictures for the check's count before the leave ends them.
waitFor(function () { return returned("return-video").slice(-1)[0].frames >= 12; }, "a dozen pictures at aiortc", 20000);
var left = now();
expectEqual(kvn.exec("TeamsLeaveMeeting"), "", "TeamsLeaveMeeting");
waitFor(function () { return teams().state !== "connected"; }, "left", 5000);
waitFor(function () { return returned("return-end").length >= 2; }, "the recording ended at aiortc", 10000);
kvn.log("return at aiortc after the leave: " + JSON.stringify(returned("return-end").map(function (e) {
    return [e.media, Number((e.last - left).toFixed(2))];
})));
returned("return-end").forEach(function (e) {
    expectTrue(e.last > 0 && e.last < left + 1, e.media + ": nothing a second after the leave (" + (e.last - left).toFixed(2) + " s)");
});
"teams return: " + teams().state;
