// netns: meet
// time-limit: 90
// An MTS Link meeting's media against the sandbox's fake service and its
// aiortc media server (mtslink_media.peers.sh): our offer in the server's
// dialect with the join's query in order, "connected" from the connection
// itself, the scripted roster (own user left out, a screen-only sharer),
// the pins and the one screen player, each input's colour on the
// programme and the meeting's tone on every meter, the main speaker,
// garbage on the server's channel, leaving (close and goodbye), the
// refusals of the join, a refused player and the meeting's end.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));
function mts() { return JSON.parse(kvn.route("mtslink")); }
function mtsInput(key) { return mts().inputs.filter(function (i) { return i.key === key; })[0]; }
function input(key) { return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0]; }
function lines(name) {
    return jsonLines(name);
}
function media(kind) { return lines("mtslink-media.jsonl").filter(function (e) { return e.kind === kind; }); }
function rest() { return lines("mtslink-fake.jsonl"); }
function knobs(value) { kvn.writeFile("mtslink-knobs.json", JSON.stringify(value)); }
function meter(key) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = /meterF1="([^"]*)"/.exec(tag);
    return found ? Number(found[1]) : -1;
}
var link = "https://mtslink.kavren.test/j/123/456";

var p1 = kvn.addInput("MtsLink", JSON.stringify({params: {participant: "p1", resolution: "720P", data: "Video"}}));
var p2 = kvn.addInput("MtsLink", JSON.stringify({params: {participant: "p2", resolution: "360P", data: "Video"}}));
var share = kvn.addInput("MtsLink", JSON.stringify({params: {participant: "p2", resolution: "720P", data: "Share"}}));
var started = Date.now();
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "MtsLinkJoinMeeting");
waitFor(function () { return mts().state === "connected"; }, "connected: " + kvn.route("mtslink"), 5000);
kvn.log("join to connected: " + (Date.now() - started) + " ms");

// The offer as the media server got it.
var offer = media("offer")[0];
var sdp = offer.sdp;
expectTrue(!/a=candidate:|a=group:LS|a=end-of-candidates/.test(sdp), "no candidates, no LS group");
var mlines = sdp.split("\r\n").filter(function (l) { return l.indexOf("m=") === 0; });
expectTrue(mlines.every(function (l) { return l.split(" ")[1] === "9"; }), "port 9 on every m= line: " + mlines);
expectTrue(sdp.split("\r\n").filter(function (l) { return l.indexOf("c=") === 0; })
               .every(function (l) { return l === "c=IN IP4 0.0.0.0"; }), "c=IN IP4 0.0.0.0");
var mids = sdp.split("\r\n").filter(function (l) { return l.indexOf("a=mid:") === 0; });
expectEqual(mids.slice(0, 12), ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"].map(function (m) {
    return "a=mid:" + m;
}), "mids 0 to 11");
expectEqual(mlines.length, 13, "twelve tracks and the data line");
expectTrue(/^m=application /.test(mlines[12]), "the data line: " + mlines[12]);
// Every section carries the description's one fingerprint.
var sections = sdp.split("\r\nm=").slice(1);
var prints = sections.map(function (s) { return (/\r\na=fingerprint:(.+)/.exec(s) || [])[1]; });
expectTrue(prints.length === 13 && prints.every(function (p) { return p && p === prints[0]; }),
           "the fingerprint in every section: " + prints);
var ufrag = /a=ice-ufrag:(\S+)/.exec(sdp)[1], pwd = /a=ice-pwd:(\S+)/.exec(sdp)[1];
expectTrue(/^[a-zA-Z0-9]{4}$/.test(ufrag) && /^[a-zA-Z0-9]{24}$/.test(pwd), "the ICE credentials: " + ufrag + " " + pwd);
expectEqual(offer.query.split("&").map(function (q) { return q.split("=")[0]; }),
            ["userId", "joinToken", "disableRecording", "userName", "publishToken", "originMid",
             "preferredPublishCodec"], "the join's query, in order");
expectTrue(/originMid=1&preferredPublishCodec=h264$/.test(offer.query) && /^userId=12345&/.test(offer.query),
           "the query's values: " + offer.query);
var channels = media("channel");
expectEqual([channels[0].label, channels[0].ordered, channels[0].maxRetransmits], ["test", false, 0], "our channel");

// The roster: our own entry left out, p3 only sharing, p4 without a stream.
waitFor(function () { return mts().participants.length === 4; }, "the roster: " + JSON.stringify(mts().participants), 5000);
expectEqual(mts().participants.map(function (p) { return [p.name, p.video, p.share]; }),
            [["p1", true, false], ["p2", true, true], ["p4", false, false], ["p3", false, true]],
            "cameras first, p4 without a stream, p3 only sharing");
var byName = {};
mts().participants.forEach(function (p) { byName[p.name] = p; });
expectTrue(!byName.Kavren, "our own entry left out");

// Pins: both cameras, sorted; one player for p2's screen.
waitFor(function () {
    return media("pin").some(function (p) { return p.body === '{"hidePinned":false,"streams":["cam-p1","cam-p2"]}'; });
}, "the pins: " + JSON.stringify(media("pin")), 5000);
waitFor(function () { return media("player").length >= 1; }, "the player", 5000);
expectEqual(media("player").map(function (p) { return p.key; }), ["scr-p2"], "one player, for p2's screen");
expectTrue(/^userId=12345&userName=Kavren&transport=any&twcc=false&disableRecording=false$/.test(media("player")[0].query),
           "the player's query: " + media("player")[0].query);

// Pictures: each input its colour on the programme; the tone on every meter.
waitFor(function () { return mtsInput(p1).frames > 10 && mtsInput(p2).frames > 10 && mtsInput(share).frames > 10; },
        "pictures on the three inputs: " + kvn.route("mtslink"), 15000);
[[p1, "#FF0000"], [p2, "#00FF00"], [share, "#0000FF"]].forEach(function (c, i) {
    expectEqual(kvn.exec("CutDirect", c[0]), "", "CutDirect " + i);
    waitFor(function () { return outputIs([[960, 540, c[1]]]); }, "the cut drawn", 10000);
    expectEqual(kvn.hook("snapshot", "1280|cut" + i + ".jpg|output"), "ok", "the programme's snapshot " + i);
    kvn.log("expect-pixel cut" + i + ".jpg 640,360 " + c[1] + " 16");
});
waitFor(function () { return meter(p1) > 0.01 && meter(p2) > 0.01 && meter(share) > 0.01; }, "the tone on every meter", 5000);
var stats = mts().media;
expectEqual([stats.state, stats.peer.length, stats.slots.length, stats.screens.length], ["connected", 12, 8, 1],
            "the media report: " + JSON.stringify(stats));

// The frame clock and /api keep pace beside the meeting's media.
kvn.frameGapsStart();
var slowest = 0;
for (var i = 0; i < 10; ++i) {
    var asked0 = Date.now();
    expectEqual(mts().state, "connected", "connected while measured");
    slowest = Math.max(slowest, Date.now() - asked0);
    kvn.sleep(100);
}
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("beside the media: route " + slowest + " ms, frame gaps " + kvn.frameGaps());
expectTrue(gaps[1] > 10 && gaps[0] < 200 && slowest < 200, "the program keeps pace: " + kvn.frameGaps() + ", " + slowest);

// The main speaker: p2 talks at the next poll.
knobs({speaker: "cam-p2", garbage: true});
waitFor(function () { return mts().participants.some(function (p) { return p.name === "p2" && p.talking; }); },
        "p2 talking: " + JSON.stringify(mts().participants), 8000);
var framesBefore = mtsInput(p1).frames;
waitFor(function () { return mtsInput(p1).frames > framesBefore + 5; }, "pictures go on beside garbage", 5000);
expectEqual(mts().state, "connected", "still connected beside garbage");

// The media server vanishes (closes its side): a failure, then a new join.
knobs({vanish: true});
waitFor(function () { return mts().state === "reconnecting"; }, "the server gone: " + kvn.route("mtslink"), 5000);
expectEqual(mts().error, "The media connection to the meeting failed", "the server gone");
knobs({});
waitFor(function () { return mts().state === "connected"; }, "joined again: " + kvn.route("mtslink"), 10000);
waitFor(function () { return mtsInput(p1).frames > framesBefore + 20; }, "pictures after the new join", 10000);

// Leaving: the media session closed and the conference entry deleted within 1.5 s.
var peer = media("answer")[media("answer").length - 1].peer;
var left = Date.now();
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "MtsLinkLeaveMeeting");
waitFor(function () {
    return media("close").some(function (c) { return c.peer === peer; }) &&
           rest().some(function (r) { return r.method === "DELETE" && r.path === "/api/conferences/55"; });
}, "the close and the goodbye", 1500);
kvn.log("close and goodbye after " + (Date.now() - left) + " ms");
expectTrue(rest().some(function (r) { return r.method === "POST" && r.path === "/rtc/peer/" + peer + "/close"; }),
           "POST /rtc/peer/<id>/close");

// The join refused: no SDP, then a 500 with a long body (160 bytes kept).
[["ok", "MTS Link's media server refused Kavren (HTTP 200) OK"],
 ["refuse", "MTS Link's media server refused Kavren (HTTP 500) " + new Array(161).join("x")]].forEach(function (r) {
    knobs({media: r[0]});
    expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "joined for " + r[0]);
    waitFor(function () { return mts().state === "reconnecting"; }, r[0] + ": " + kvn.route("mtslink"), 10000);
    expectEqual(mts().error, r[1], r[0]);
    expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left after " + r[0]);
});

// An answer without a session name: connected, but no pins and no close.
knobs({media: "nosession"});
function goodbyes() { return rest().filter(function (r) { return r.method === "DELETE"; }).length; }
var pins = media("pin").length, closes = media("close").length, byes = goodbyes();
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "joined without a session name");
waitFor(function () { return mts().state === "connected"; }, "connected without a session name", 10000);
waitFor(function () { return mts().participants.length === 4; }, "the roster without a session name", 5000);
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left without a session name");
waitFor(function () { return goodbyes() > byes; }, "the goodbye", 3000);
expectEqual([media("pin").length, media("close").length], [pins, closes], "no pins and no close without a session name");

// A refused player: the join goes on without the screen; the meeting's end.
knobs({player: "refuse"});
var players = media("player").length;
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "joined with players refused");
waitFor(function () { return mts().state === "connected"; }, "connected again", 10000);
waitFor(function () { return media("player").length > players; }, "the player asked again", 5000);
waitFor(function () { return mtsInput(p1).frames > framesBefore + 20; }, "cameras without the screen", 10000);
// The refusal's answer may come after the cameras' frames, and each change of
// the slots asks again: the player is freed between the asks.
waitFor(function () { return mts().media.screens.length === 0; }, "the refused player freed", 10000);
knobs({ended: true});
waitFor(function () { return mts().state === "reconnecting"; }, "the end: " + kvn.route("mtslink"), 8000);
expectEqual(mts().error, "The meeting ended", "the meeting ended");
knobs({});
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left at the end");
var log = kvn.readFile("data/logs/kavren.log");
expectTrue(!(/jt-secret-token|pk-secret-token/.test(log)), "no token in the log");
"mtslink media ok";
