// The OSC server driven from outside (osc.peers.sh): oscsend fades to input
// 2 (the XML state through the web API, then the output's pixels), a
// python3-liblo client gets /kvn/pong, a /kvn/error for an unknown input and
// the whole state on /kvn/subscribe, the pattern /kvn/p?ng a pong while
// /kvn/input/*/mute is refused whole (nothing muted), a
// bundle time-tagged 1.5 s ahead runs about then, and OSCSend through the
// web API reaches oscdump. osc.check.sh judges what oscdump heard.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
show().inputs.forEach(function (i) { expectEqual(kvn.exec("RemoveInput", i.key), "", "the start-up input away"); });
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
// Audio does not follow the cuts here: an input found muted was muted by OSC.
[red, green, blue].forEach(function (key) { kvn.patchInput(key, JSON.stringify({audio: {autoMix: false}})); });
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, lanOnly: false},
    ext: {osc: {enabled: true, port: ports.osc, targets: ["127.0.0.1:" + ports.dump]}}
}));

// The output's centre against a colour, within 40 a channel.
function centreIs(hex) {
    var got = kvn.outputPixels("960,540").split(",").map(Number);
    var want = [1, 3, 5].map(function (at) { return parseInt(hex.substr(at, 2), 16); });
    return want.every(function (v, k) { return Math.abs(got[k] - v) <= 40; });
}
waitFor(function () { return show().active === green; }, "the OSC fade to input 2", 60000);
waitFor(function () { return centreIs("#00FF00"); }, "green on the output after the fade", 10000);

waitFor(function () { return kvn.fileExists("client.json"); }, "the liblo client's findings", 60000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("client: " + JSON.stringify(found));
expectEqual(found.exception, undefined, "the client ran through");
expectEqual(found.pong, [["/kvn/pong", "s", ["Kavren"]]], "the ping's answer");
expectEqual(found.error, [["/kvn/error", "ss", ["/kvn/input/99/mute", "Input not found: 99"]]], "the error reply");
expectEqual(found.dump.slice(0, 4), ["/kvn/active", "/kvn/preview", "/kvn/inputs", "/kvn/tally/1"], "the dump's start");
expectEqual(found.dump.length, 3 + 4 * 3 + 2 + 8 + 7, "the dump's length");
expectEqual(found.patternPong, [["/kvn/pong", "s", ["Kavren"]]], "the read-only pattern /kvn/p?ng");
expectEqual(found.patternError, [["/kvn/error", "ss", ["/kvn/input/*/mute",
    "A pattern reaches only /kvn/ping and /kvn/state: send each other address itself"]]], "a pattern that mutes");
expectTrue(found.fadeActive, "input 2 active in the XML state after the fade");
expectTrue(found.bundleMs >= 1300 && found.bundleMs < 4000, "the bundle ran about 1.5 s later: " + found.bundleMs);
expectEqual(found.oscSend, "Function completed successfully.", "OSCSend through the web API");
// The client saw the cut in the state; the drawn output follows a few frames later.
waitFor(function () { return centreIs("#FF0000"); }, "red on the output after the bundle's cut", 10000);
[red, green, blue].forEach(function (key) { expectTrue(!input(key).audio.muted, "not muted by the pattern: " + key); });
"osc ok";
