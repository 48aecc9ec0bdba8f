// netns: meet
// time-limit: 90
// env: KVN_TEAMS_ENDPOINTS=teams-endpoints.json
// A Teams call against the sandbox's fake (teams_call.peers.sh), aiortc
// on the service's side: the conversation request with the lobby offer in
// the service's dialect, the acceptance into the lobby and its
// acknowledgement, admission (the service's offer answered with the
// descriptions array) up to "connected", the media-control channel's
// picture requests after "ack", each participant's colour on its input
// and the meeting's tone on every meter, the speaker history, and the
// call's failures (a refused media answer, an end while in the lobby),
// each followed by a new join.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}, display: {outputSize: "1280x720"}}));
function teams() { return JSON.parse(kvn.route("teams")); }
function teamsInput(key) { return teams().inputs.filter(function (i) { return i.key === key; })[0]; }
function lines(name) {
    return jsonLines(name);
}
function requests(path) { return lines("teams-fake.jsonl").filter(function (r) { return r.path === path; }); }
function opened() { return lines("teams-push.jsonl").filter(function (e) { return e.event === "open"; }); }
function mcp(leg, dir) { return lines("teams-mcp.jsonl").filter(function (e) { return e.leg === leg && e.dir === dir; }); }
var commands = [];
function command(c) { commands.push(JSON.stringify(c)); kvn.writeFile("teams-push-cmd.jsonl", commands.join("\n") + "\n"); }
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
// The newest push channel registers: the call starts from there.
function register(count) {
    waitFor(function () { return opened().length >= count; }, "push channel " + count, 15000);
    command({send: "1::"});
    command({send: '5:::{"name":"trouter.connected","args":[{"surl":"https://push.teams.kavren.test/surl"}]}'});
    waitFor(function () { return requests("/api/v2/cpconv").length >= count; }, "conversation request " + count, 10000);
    return requests("/api/v2/cpconv")[count - 1];
}
function section(blob, mid) {
    var parts = blob.split(/\r\n(?=m=)/);
    for (var i = 1; i < parts.length; ++i)
        if (parts[i].indexOf("\r\na=mid:" + mid + "\r\n") >= 0)
            return parts[i];
    return "";
}

kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token"}));
var p1 = kvn.addInput("Teams", JSON.stringify({params: {participant: "P1", resolution: "720P"}}));
var share = kvn.addInput("Teams", JSON.stringify({params: {participant: "P2", data: "Share"}}));
var p2 = kvn.addInput("Teams", JSON.stringify({params: {participant: "P2", resolution: "1080P"}}));
expectEqual(kvn.exec("TeamsJoinMeeting", p1, "https://teams.kavren.test/meet/4242?p=pw"), "", "TeamsJoinMeeting");
var join = JSON.parse(register(1).body);

// The conversation request and the lobby offer in the service's dialect.
var media = join.callInvitation.mediaContent;
expectEqual(media.contentType, "application/sdp-ngc-1.0", "the content type");
expectEqual(Object.keys(join).sort(), ["callInvitation", "capabilities", "clientEndpointCapabilities", "contentSharing",
    "conversationRequest", "debugContent", "endpointCapabilities", "endpointMetadata", "endpointState", "groupChat", "groupContext",
    "meetingData", "meetingInfo", "participants"], "the request's keys");
var blob = media.blob;
expectTrue(section(blob, "3").indexOf("m=x-data 1234 RTP/SAVP 127 126\r\n") === 0, "the data line as mid 3: " + blob);
var dummy = blob.match(/a=candidate:[^\r]*/g) || [];
expectEqual(dummy, ["a=candidate:1755259772 1 UDP 2122197247 10.10.10.10 1234 typ host"], "one dummy candidate");
expectTrue(section(blob, "0").indexOf(dummy[0]) > 0, "the dummy candidate in the first section");
var range = /a=x-ssrc-range:(\d+)-(\d+)/.exec(section(blob, "1"));
expectEqual(Number(range[2]) - Number(range[1]), 99, "100 SSRCs for the sending video");

// The acceptance: the lobby, its text, the acknowledgement's seven links.
waitFor(function () { return teams().state === "waiting"; }, "the lobby: " + kvn.route("teams"), 10000);
expectEqual(teams().text, "Waiting in the lobby — somebody in the meeting has to let Kavren in", "the lobby's text");
waitFor(function () { return requests("/ack").length === 1; }, "the acknowledgement", 5000);
var links = JSON.parse(requests("/ack")[0].body).callAcceptanceAcknowledgement.links;
expectEqual(Object.keys(links), ["balanceUpdate", "controlVideoStreaming", "mediaRenegotiation", "replacement",
                                 "retargetCompletion", "transfer", "updateMediaDescriptions"], "seven links");
expectTrue(/^https:\/\/push\.teams\.kavren\.test\/surl\/callAgent\/.+\/call\/mediaRenegotiation\/$/.test(links.mediaRenegotiation),
           "a callback address: " + links.mediaRenegotiation);
waitFor(function () { return mcp("lobby", "out").length > 0; }, "the lobby's control channel acknowledged", 10000);
expectEqual(mcp("lobby", "in")[0].messages, [{client_capabilities: ["dsh", "bwe", "sr", "ssbwe"], type: "syn"}], "syn");
expectEqual(mcp("lobby", "in")[0].stream, -2, "the lobby's data stream id");
waitFor(function () { return teams().participants.length === 2; }, "the roster", 5000);

// Admission: the service's offer, our answer, "connected" within 5 s.
var admitted = Date.now();
command({admit: true});
waitFor(function () { return requests("/mediaAnswer").length === 1; }, "the media answer", 5000);
var answer = JSON.parse(requests("/mediaAnswer")[0].body).mediaAnswer;
expectEqual(answer.mediaContent.contentType, "application/sdp-ngc-1.0", "the answer's content type");
var sending = answer.mediaContent.mediaDescriptions.descriptions.filter(function (d) { return d.label === "main-video"; });
expectEqual(answer.mediaContent.mediaDescriptions.descriptions.length, 3, "three video descriptions: " +
            JSON.stringify(answer.mediaContent.mediaDescriptions));
expectEqual(sending.length === 1 && sending[0].direction, "sendrecv", "one sending camera");
waitFor(function () { return teams().state === "connected"; }, "connected: " + kvn.route("teams"), 5000);
kvn.log("join: admission to connected " + (Date.now() - admitted) + " ms");

// After "ack": one frame of picture requests, in slot order.
waitFor(function () { return mcp("main", "in").some(function (f) { return f.messages[0].type === "sr"; }); },
        "the picture requests", 10000);
var frames = mcp("main", "in").filter(function (f) { return f.messages[0].type === "sr"; });
expectEqual(frames.length, 1, "one frame of requests");
var asks = frames[0].messages.map(function (m) {
    var info = m.controlVideoStreaming.controlInfo;
    return [info.sourceId, info.streamMsid, info.fmtParams[0]["max-fs"]];
});
expectEqual(asks, [[11, 10, 3600], [21, 11, 8160], [22, 20, 8160]], "sources, stream ids and sizes");
expectEqual(frames[0].stream, 30, "the main leg's data stream id");
var ackAt = mcp("main", "out").filter(function (f) { return f.messages[0].type === "ack"; })[0].t;
expectTrue(frames[0].t >= ackAt, "requested after ack");

// Each input its colour, the tone on every meter, counters per slot.
waitFor(function () { return [p1, share, p2].every(function (k) { return teamsInput(k).frames > 10; }); },
        "pictures on the three inputs: " + kvn.route("teams"), 15000);
[[p1, "#FF0000"], [share, "#0000FF"], [p2, "#00FF00"]].forEach(function (c) {
    expectEqual(kvn.exec("CutDirect", c[0]), "", "CutDirect");
    waitFor(function () { return outputIs([[960, 540, c[1]]]); }, "the cut drawn", 10000);
    kvn.log("expect-pixel " + fromOutside("snapshot") + " 640,360 " + c[1] + " 16");
});
waitFor(function () { return [p1, share, p2].every(function (k) { return meter(k) > 0.01; }); }, "the tone on every meter", 5000);
var stats = teams().media;
expectEqual(stats.unknown, 0, "no unknown packets");
expectEqual(stats.slots.filter(function (s) { return s.owner && s.packets > 0 && s.frames > 0; }).length, 3,
            "packets and frames on the three shown slots: " + JSON.stringify(stats.slots));
expectTrue(stats.audioPackets > 0, "the meeting's sound");

// The speaker history names P2's sound.
command({dsh: 20});
waitFor(function () { return teams().participants.some(function (p) { return p.name === "P2" && p.talking; }); },
        "P2 talking", 5000);
expectTrue(mcp("main", "in").some(function (f) { return f.messages[0].type === "heartbeat"; }), "heartbeats answered");

// A refused media answer ends the call; a new join follows.
kvn.writeFile("teams-knobs.json", JSON.stringify({guest: "token", mediaAnswer: "403"}));
kvn.frameGapsStart();
command({admit: true});
waitFor(function () { return teams().error.indexOf("Teams refused Kavren's media answer (HTTP 403) ") === 0; },
        "the refusal: " + kvn.route("teams"), 5000);
expectEqual(teams().error, "Teams refused Kavren's media answer (HTTP 403) refused " + new Array(153).join("r"),
            "160 bytes of the body");
register(2);
waitFor(function () { return teams().state === "waiting"; }, "in the lobby again", 10000);
// No wait of the call's (a route probe, the leave's answer, a leg's
// teardown, up to 1.5 s each) holds the frame clock.
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("refusal and new join: frame gaps " + kvn.frameGaps());
expectTrue(gaps[0] < 1000 && gaps[1] > 10, "the frame clock kept pace: " + kvn.frameGaps());

// An end while never let in.
command({callback: "end", body: {callEnd: {code: 0}}});
waitFor(function () { return teams().error === "Nobody let Kavren into the meeting"; }, "the end: " + kvn.route("teams"), 5000);
register(3);
kvn.exec("TeamsLeaveMeeting");
"teams call ok";
