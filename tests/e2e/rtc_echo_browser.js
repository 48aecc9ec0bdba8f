// peers: browser
// netns:
// time-limit: 170
// Chromium's fake camera offered to the test hook "rtc.echo" in a network
// namespace of its own (tests/browser/rtc_echo_browser.js): the picture
// comes back through the program and chromium decodes more than 30 frames
// of it (getStats); a key frame the program asks for shows in chromium's
// pliCount; the program's receiver reports reach it while the echo loses
// next to nothing. The page's requests: {offer} answered with
// browser/answer.json, {keyframe} through the hook, {stats} with
// browser/stats.json.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));

function echo(request) {
    return JSON.parse(kvn.hook("rtc.echo", JSON.stringify(request)));
}
var id = 0;
var result = serveBrowser(function (request) {
    if (request.offer) {
        id = echo({offer: request.offer}).id;
        var answer = "";
        waitFor(function () {
            var reply = echo({answer: id});
            if (reply.error)
                throw new Error("the offer was refused: " + reply.error);
            answer = reply.sdp;
            return answer !== "";
        }, "the answer", 10000);
        kvn.writeFile("browser/answer.json", JSON.stringify({sdp: answer}));
    } else if (request.keyframe) {
        expectEqual(echo({keyframe: id}), {ok: true}, "a PLI went to chromium's camera");
    } else if (request.stats) {
        var stats = echo({stats: id});
        kvn.log("rtc.echo chromium " + JSON.stringify(stats));
        kvn.writeFile("browser/stats.json", JSON.stringify(stats));
    }
}, 150000);
expectTrue(result.figures.framesDecoded > 30, "chromium decoded " + result.figures.framesDecoded + " echoed frames");
expectTrue(result.figures.reports >= 5, "chromium heard " + result.figures.reports + " receiver reports");
kvn.log("rtc.echo chromium figures " + JSON.stringify(result.figures));
expectEqual(echo({close: id}), {ok: true}, "close");
"chromium decoded " + result.figures.framesDecoded + " echoed frames";
