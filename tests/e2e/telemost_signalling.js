// netns: meet
// env: KVN_TELEMOST_TRACE=200
// time-limit: 60
// The Telemost client (test hook "telemost.session") against the meeting
// sandbox's fake deployment (telemost_signalling.peers.sh, meet/): the
// conference API's answers and refusals, the media server's greeting,
// keep-alive and subscriber offer with aiortc behind it. The check
// (telemost_signalling.check.sh) reads what the fakes logged.
function session(request) { return kvn.hook("telemost.session", JSON.stringify(request)); }
function status() { return JSON.parse(session({status: 1})); }
function lines(file) {
    return jsonLines(file);
}
function ws(predicate) { return lines("telemost-ws.jsonl").filter(predicate); }
function sent(conn, name) {
    return ws(function (e) { return e.conn === conn && e["in"] && JSON.parse(e["in"])[name] !== undefined; });
}

// No route towards the STUN probe here: media keeps the system's route.
expectEqual(session({endpoints: {stunProbe: "198.51.100.1"}}), "", "the probe host");

function refused(link, text, waiting) {
    expectEqual(session({join: link, name: "Kavren"}), "", "join " + link);
    waitFor(function () { return status().error !== ""; }, "the answer for " + link, 10000);
    var s = status();
    expectTrue(s.error.indexOf(text) === 0, link + ": " + s.error);
    expectEqual(s.waiting, waiting, "waiting for " + link);
    expectEqual(s.state, "idle", "no session for " + link);
}
refused("404404404", "There is no such Telemost meeting (check the link)", false);
refused("https://telemost.yandex.ru/j/777777777", "Waiting for the organiser to let Kavren in", true);
refused("502 502 502", "Telemost answered 502", false);
expectEqual(session({endpoints: {api: "https://10.99.0.3:9"}}), "", "an API nobody serves");
refused("123456789", "Telemost cannot be reached: ", false);
expectEqual(session({endpoints: {api: "https://cloud-api.yandex.ru"}}), "", "the API again");
expectTrue(session({join: "12345", name: ""}).indexOf("not a Telemost link") === 0, "five digits are no meeting");

// The meeting: greeting, keep-alive, the subscriber offer answered. The
// server first describes a crowd in one large message, then the two.
kvn.writeFile("telemost-many", "");
expectEqual(session({join: "123 456-78901", name: ""}), "", "join the meeting");
waitFor(function () { return status().state === "connected"; }, "connected: " + session({status: 1}), 10000);
waitFor(function () { return status().participants.length === 2; }, "the others described", 5000);
var s = status();
expectEqual(s.error, "", "no refusal");
expectEqual(s.participants.map(function (p) { return p.id; }), ["A", "B"], "the others, without the program");
expectTrue(kvn.fileExists("telemost-many-sent"), "the crowd was described first");
waitFor(function () { return sent(1, "ping").length >= 3; }, "pings", 10000);
waitFor(function () { return ws(function (e) { return e.conn === 1 && e.subscriber === "connected"; }).length > 0; },
        "aiortc's subscriber connection connects", 15000);
expectEqual(sent(1, "subscriberSdpAnswer").length, 1, "one answer");
expectTrue(status().bind === "", "no bind address without a tunnel");

// Joining again leaves the first session.
expectEqual(session({join: "https://TELEMOST.yandex.ru/j/12345678901?from=mail", name: ""}), "", "join again");
waitFor(function () { return sent(2, "hello").length === 1; }, "the second greeting", 10000);
waitFor(function () { return status().state === "connected"; }, "connected again", 10000);
waitFor(function () { return sent(1, "leaveRoom").length === 1; }, "the first session leaves the room", 5000);

// The server's error ends the session.
expectEqual(session({join: "333333333", name: "Kavren"}), "", "join the failing meeting");
waitFor(function () { return status().state === "closed"; }, "closed: " + session({status: 1}), 10000);
expectEqual(status().detail, "Telemost: x", "the server's description");
expectEqual(session({leave: 1}), "", "leave");
expectEqual(status().state, "idle", "idle after leaving");
"telemost.session: signalling as the fakes expect";
