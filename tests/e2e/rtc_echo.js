// netns:
// time-limit: 170
// The WebRTC layer against aiortc in a network namespace of its own
// (rtc_echo/aiortc_peer.py, started by rtc_echo.peers.sh with a capture of
// lo): offers answered through the test hook "rtc.echo", each round's
// files in WORK/rtc/. An H.264 picture with an Opus tone, and a VP8
// picture, come back echoed; an offer with a false fingerprint fails within
// 10 s; with coturn, the H.264 round again with both sides relay-only
// through it, and a relay-only answer through a relay that is not there
// fails. rtc_echo.check.sh judges what aiortc decoded, the hook's stats
// and the wire.
function echo(request) {
    return JSON.parse(kvn.hook("rtc.echo", JSON.stringify(request)));
}
function fileOf(name) { return "rtc/" + name; }

var rounds = 0;
for (var n = 1; ; ++n) {
    var offerFile = fileOf("offer-" + n + ".json");
    waitFor(function () { return kvn.fileExists(offerFile) || kvn.fileExists(fileOf("finished.json")); },
            "aiortc's offer " + n + ": " + kvn.readFile("aiortc.log"), 60000);
    if (!kvn.fileExists(offerFile))
        break;
    var offer = JSON.parse(kvn.readFile(offerFile));
    var request = {offer: offer.sdp};
    if (offer.iceServers) {
        request.iceServers = offer.iceServers;
        request.relayOnly = offer.relayOnly;
    }
    var id = echo(request).id;
    expectTrue(id > 0, "an echo session for offer " + n);
    var answer = "";
    waitFor(function () {
        var reply = echo({answer: id});
        if (reply.error)
            throw new Error("offer " + n + " refused: " + reply.error);
        answer = reply.sdp;
        return answer !== "";
    }, "the answer to offer " + n, 10000);
    expectTrue(kvn.writeFile(fileOf("answer-" + n + ".json"), JSON.stringify({sdp: answer})), "answer " + n + " written");
    if (offer.name === "badfp" || offer.name === "deadrelay") {
        waitFor(function () { return echo({stats: id}).state === "failed"; },
                offer.name + " to fail the connection: " + JSON.stringify(echo({stats: id})), 10000);
        kvn.writeFile(fileOf("done-" + n + ".json"), "{}");
    }
    var resultFile = fileOf("result-" + n + ".json");
    waitFor(function () { return kvn.fileExists(resultFile); }, "aiortc's result " + n, 60000);
    var stats = echo({stats: id});
    kvn.log("rtc.echo " + offer.name + " " + JSON.stringify(stats));
    kvn.writeFile(fileOf("stats-" + n + ".json"), JSON.stringify(stats));
    expectEqual(echo({close: id}), {ok: true}, "close " + n);
    ++rounds;
}
waitFor(function () { return kvn.fileExists(fileOf("finished.json")); }, "aiortc to finish", 20000);
"rtc.echo answered " + rounds + " offers";
