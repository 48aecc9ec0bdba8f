// peers: browser
// netns:
// time-limit: 120
// Data channels through the test hook "rtc.echo", in a network namespace
// of its own, against two implementations that are not ours: aiortc
// (rtc_channels/aiortc_channels.py, its older "DTLS/SCTP 5000" offer) and
// chromium (tests/browser/rtc_channels.js). Each opens "kavr" and a second
// channel with protocol "p"; what they send comes back equal and in
// order on reliable channels, whole and distinct on a lossy one; a message
// over the program's limit is dropped there and the channel goes on.
function echo(request) {
    return JSON.parse(kvn.hook("rtc.echo", JSON.stringify(request)));
}
function answerOf(id, what) {
    var answer = "";
    waitFor(function () {
        var reply = echo({answer: id});
        if (reply.error)
            throw new Error(what + " was refused: " + reply.error);
        answer = reply.sdp;
        return answer !== "";
    }, "the answer to " + what, 10000);
    return answer;
}
function channelOf(stats, label) {
    for (var i = 0; i < stats.channels.length; ++i)
        if (stats.channels[i].label === label)
            return stats.channels[i];
    return null;
}

// aiortc.
waitFor(function () { return kvn.fileExists("rtc/offer.json"); }, "aiortc's offer: " + kvn.readFile("aiortc.log"), 30000);
var offer = JSON.parse(kvn.readFile("rtc/offer.json")).sdp;
expectTrue(/m=application \d+ DTLS\/SCTP 5000/.test(offer), "aiortc offers the older data section");
var id = echo({offer: offer, negotiated: [{id: 100, label: "fixed"}]}).id;
kvn.writeFile("rtc/answer.json", JSON.stringify({sdp: answerOf(id, "aiortc's offer")}));
waitFor(function () { return kvn.fileExists("rtc/result.json"); }, "aiortc's verdict: " + kvn.readFile("aiortc.log"), 60000);
var result = JSON.parse(kvn.readFile("rtc/result.json"));
var stats = echo({stats: id});
kvn.log("rtc.echo aiortc " + JSON.stringify(result) + " " + JSON.stringify(stats));
kvn.writeFile("rtc/stats.json", JSON.stringify(stats));
expectEqual(result.problems, [], "aiortc saw no problem");
expectEqual(result.iceRole, "controlling", "aiortc, the offerer, kept the controlling role");
expectTrue(result.kavrEqual, "\"kavr\" echoed its text, its 100,000 bytes and \"after\": " + JSON.stringify(result.kavr));
expectTrue(result.secondInOrder, "\"second\" echoed 1,000 texts in order (" + result.secondCount + ")");
expectEqual(result.fixed, ["negotiated"], "the negotiated channel echoed");
expectTrue(result.lossyWholeAndDistinct, "what the lossy channel echoed is whole and distinct (" + result.lossyCount + ")");
expectEqual(result.secondState, "closed", "\"second\" closed on both sides");
expectEqual(result.answerSctp[0], "m=application 9 DTLS/SCTP 5000", "answered in the older form");
expectTrue(result.answerSctp.indexOf("a=max-message-size:262144") >= 0, "the program's limit announced");
expectEqual(stats.oversized, 1, "the message over the limit dropped by the program");
var second = channelOf(stats, "second"), lossy = channelOf(stats, "lossy"), kavr = channelOf(stats, "kavr");
expectTrue(kavr && kavr.ordered && kavr.maxRetransmits === null, "\"kavr\" read from DCEP as reliable and ordered");
expectTrue(second && second.protocol === "p" && second.in === 1000, "\"second\" with protocol \"p\", 1,000 in");
expectTrue(lossy && !lossy.ordered && lossy.maxRetransmits === 0, "\"lossy\" read as unordered without retransmissions");
expectEqual(echo({close: id}), {ok: true}, "close aiortc's");

// Chromium, through the program's web server (a page of its own).
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));
var browserId = 0;
var browser = serveBrowser(function (request) {
    if (request.offer) {
        // A limit of its own, that chromium must read from the answer.
        browserId = echo({offer: request.offer, maxMessageSize: 200000}).id;
        kvn.writeFile("browser/answer.json", JSON.stringify({sdp: answerOf(browserId, "chromium's offer")}));
    } else if (request.stats) {
        var seen = echo({stats: browserId});
        kvn.log("rtc.echo chromium " + JSON.stringify(seen));
        expectTrue(channelOf(seen, "second") && channelOf(seen, "second").protocol === "p", "chromium's \"second\" has protocol \"p\"");
        kvn.writeFile("browser/stats.json", JSON.stringify(seen));
    }
}, 90000);
expectTrue(browser.figures.bytesEqual && browser.figures.inOrder, "chromium's echoes: " + JSON.stringify(browser.figures));
expectEqual(echo({close: browserId}), {ok: true}, "close chromium's");
"rtc.echo echoed aiortc's and chromium's data channels";
