// netns: meet
// time-limit: 60
// The MTS Link module's functions and "mtslink" route up to the conference
// entry, against the sandbox's fake REST interface on a deployment's own
// host (mtslink_join.peers.sh): the join chain as the service sees it, the
// login cookie on the later requests, each scripted refusal as its text,
// retries after 1.5 s and 3 s, a server that never answers (the frame clock
// and the route keep pace), leaving with the conference entry deleted, the
// not-connected card on the programme, and the functions' errors. The fake's
// media server never answers here (mtslink_media.js has one): a joined
// meeting stays "joining", and the REST requests are judged alone.
function mts() { return JSON.parse(kvn.route("mtslink")); }
function lines(name) {
    return jsonLines(name);
}
function requests() { return lines("mtslink-fake.jsonl").filter(function (r) { return r.path.indexOf("/rtc/") !== 0; }); }
function answers() { return lines("mtslink-answers.jsonl"); }
function header(request, name) {
    var found = Object.keys(request.headers).filter(function (k) { return k.toLowerCase() === name.toLowerCase(); });
    return found.length ? request.headers[found[0]] : undefined;
}
function knobs(value) { kvn.writeFile("mtslink-knobs.json", JSON.stringify(value)); }
function line(r) { return r.method + " " + r.path; }
var form = "https://my.mts-link.ru/j/<organizer>/<event>/session/<session>";
var link = "https://mtslink.kavren.test/j/123/456";
var agent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) " +
            "Chrome/140.0.0.0 Safari/537.36";

// Without an input; a name not among the six.
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "No MTS Link input", "no input");
expectEqual(kvn.exec("MtsLinkSelectParticipantByName", "", "Ann"), "No MTS Link input", "select without an input");
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "leave without an input");
expectEqual(kvn.exec("MtsLinkUnMuteSelf"), "", "unmute without an input");
expectEqual(kvn.exec("MtsLinkFoo"), "Function not found: MtsLinkFoo", "not one of the six");

var colour = kvn.addInput("Colour");
var first = kvn.addInput("MtsLink");
var second = kvn.addInput("MtsLink");
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", "https://mtslink.kavren.test/j/123/abc"),
            "Value must be a meeting link (" + form + ")", "a non-numeric event");
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", "https://mtslink.kavren.test/123/456"),
            "Value must be a meeting link (" + form + ")", "no j off the service's domains");
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", ""), "No meeting link: Value = " + form, "no link");
expectEqual(mts().inputs[0].params.meeting, undefined, "nothing stored");
expectEqual(requests().length, 0, "nothing asked");

// The whole chain up to the conference entry.
expectEqual(kvn.exec("MtsLinkJoinMeeting", colour, " https://MTSLINK.kavren.test//j/123/456/ "), "", "MtsLinkJoinMeeting");
var doc = mts();
expectEqual([doc.state, doc.meeting, doc.text], ["joining", "456", "Connecting…"], "joining");
expectEqual(doc.inputs.map(function (i) { return i.params.meeting.link; }), [link, link], "both inputs hold the canonical link");
waitFor(function () { return requests().length >= 5; }, "the five requests: " + JSON.stringify(requests().map(line)), 10000);
var chain = requests();
expectEqual(chain.map(line), ["GET /api/event/456", "POST /api/eventsessions/789/guestlogin",
                              "GET /api/eventsessions/789/join-token", "GET /api/eventsession/789/configuration",
                              "POST /api/eventsessions/789/conferences"], "the join chain, in order");
expectEqual([chain[1].body, header(chain[1], "Content-Type")],
            ["nickname=Kavren", "application/x-www-form-urlencoded; charset=utf-8"], "the guest login's form");
expectEqual(chain[4].body, "hasAudio=true&hasVideo=true", "the conference entry's form");
chain.forEach(function (r, i) {
    expectEqual([header(r, "Origin"), header(r, "User-Agent")], ["https://mtslink.kavren.test", agent], "headers of " + line(r));
    expectEqual(/mtslink_guest=guest-1/.test(header(r, "Cookie") || ""), i >= 2, "the login cookie on " + line(r));
});
kvn.sleep(300);
doc = mts();
expectEqual([doc.state, doc.error], ["joining", ""], "the conference entry: still joining");
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "the same link again");
kvn.sleep(300);
expectEqual(requests().length, 5, "the same link while joining does not start again");
var log = kvn.readFile("data/logs/kavren.log");
expectTrue(!(/jt-secret-token|pk-secret-token/.test(log)), "no token in the log");

// Leaving deletes the conference entry.
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "MtsLinkLeaveMeeting");
expectEqual([mts().state, mts().error], ["idle", "Disconnected"], "left");
waitFor(function () { return requests().length >= 6; }, "the goodbye", 5000);
expectEqual([line(requests()[5]), header(requests()[5], "Origin")], ["DELETE /api/conferences/55", "https://mtslink.kavren.test"],
            "the conference entry deleted");

// A session number skips the event lookup.
var before = requests().length;
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", "https://mtslink.kavren.test/j/123/456/session/789"), "", "a session link");
waitFor(function () { return requests().length > before; }, "the session link's first request", 10000);
expectEqual(line(requests()[before]), "POST /api/eventsessions/789/guestlogin", "no event lookup");
expectEqual(mts().inputs[1].params.meeting.link, "https://mtslink.kavren.test/j/123/456/session/789", "stored canonical");

// Each scripted refusal, as the "reconnecting" error.
var rows = [
    ["event404", "There is no such MTS Link meeting"],
    ["nosession", "The link does not name a meeting session (copy the link from the meeting itself)"],
    ["nojson", "The link does not name a meeting session (copy the link from the meeting itself)"],
    ["closed", "MTS Link did not let a guest in (HTTP 403): Closed"],
    ["error403", "MTS Link did not let a guest in (HTTP 403): "],
    ["redirect", "MTS Link did not let a guest in (HTTP 0)"],
    ["moderated", "The meeting's host has to accept Kavren (moderated entry is not supported yet)"],
    ["noguest", "MTS Link gave no guest id"],
    ["notoken", "MTS Link gave no media token (the meeting has not started?)"],
    ["noplace", "MTS Link gave Kavren no place in the meeting (HTTP 200)"],
];
rows.forEach(function (r) {
    knobs({row: r[0]});
    expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left before " + r[0]);
    expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "joined for " + r[0]);
    waitFor(function () { return mts().state === "reconnecting"; }, r[0] + ": " + kvn.route("mtslink"), 10000);
    expectEqual(mts().error, r[1], r[0]);
});
expectTrue(!(requests().some(function (r) { return r.path === "/api/plain"; })), "the redirect to HTTP not followed");

// The last refusal again: retried after 1.5 s, then 3 s, from the answer going out.
function lookups() { return requests().filter(function (r) { return r.path === "/api/event/456"; }); }
before = lookups().length;
waitFor(function () { return lookups().length >= before + 2; }, "two retries", 10000);
var times = lookups().map(function (r) { return r.t; });
// The refusals that went out before the second retry came in.
var sent = answers().filter(function (r) {
    return r.path === "/api/eventsessions/789/conferences" && r.t < times[before + 1];
}).map(function (r) { return r.t; });
var gaps = [times[before] - sent[sent.length - 2], times[before + 1] - sent[sent.length - 1]];
kvn.log("retry gaps " + JSON.stringify(gaps));
expectTrue(Math.abs(gaps[0] - 1.5) <= 0.4 && Math.abs(gaps[1] - 3) <= 0.4, "retried after 1.5 s, then 3 s: " + gaps);

// A server that never answers: the frame clock and the route keep pace.
knobs({row: "silence"});
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left before the silence");
before = requests().length;
expectEqual(kvn.exec("MtsLinkJoinMeeting", "", link), "", "a silent server");
waitFor(function () { return requests().length > before; }, "the silent server asked", 10000);
kvn.frameGapsStart();
var slowest = 0;
for (var i = 0; i < 10; ++i) {
    var asked0 = Date.now();
    expectEqual(mts().state, "joining", "waiting on the silent server");
    slowest = Math.max(slowest, Date.now() - asked0);
    kvn.sleep(100);
}
var frames = kvn.frameGaps().split(",").map(Number);
kvn.log("beside a silent server: route " + slowest + " ms, frame gaps " + kvn.frameGaps());
expectTrue(frames[1] > 10 && frames[0] < 200 && slowest < 200, "the program keeps pace: " + kvn.frameGaps() + ", " + slowest);
expectEqual(kvn.exec("MtsLinkLeaveMeeting"), "", "left the silent server");

// The card on the programme: the ground and the label.
expectEqual(kvn.exec("PreviewInput", first), "", "PreviewInput");
expectEqual(kvn.exec("Cut"), "", "Cut");
// The snapshot (1280 wide) is taken once the Output shows the card's ground.
waitFor(function () { return outputIs([[30, 30, "#1F1F22", 12], [1890, 1050, "#1F1F22", 12]]); }, "the card on the Output", 20000);
expectEqual(kvn.hook("snapshot", "1280|card.jpg|output"), "ok", "the programme's snapshot");
kvn.log("expect-pixel card.jpg 20,20 #1F1F22 12");
kvn.log("expect-pixel card.jpg 1260,700 #1F1F22 12");
kvn.log("expect-colour card.jpg 400,180,480,190 #E30613 16");
expectEqual(kvn.exec("MtsLinkSelectParticipantByName", second, "Ann"), "", "MtsLinkSelectParticipantByName");
expectEqual(mts().inputs[1].params.participant, "Ann", "the participant stored");
"mtslink join ok";
