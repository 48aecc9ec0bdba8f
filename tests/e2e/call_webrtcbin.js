// netns:
// time-limit: 150
// A guest that is not ours: GStreamer's webrtcbin (call_peers/
// webrtcbin_guest.py) joins with bundle-policy max-bundle, whose offer has
// its audio and data sections at port 0 with a=bundle-only inside the
// BUNDLE, and with max-compat. Each time its #20A040 picture and 1 kHz tone
// reach the input, its data channel gets the settings message and it
// decodes the return (the programme, #2080E0): its pictures keep coming
// (a count; their rate is the benchmarks'). With bundle-policy none (no
// group, a transport for each section) it is refused plainly with a 400,
// not answered with a group it never offered. Offers written the ways RFC
// 8843 has no place for are answered or refused with a 400, and the server
// takes a guest after them.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function near(pixel, hex, tolerance) { return nearHex(pixel.split(",").map(Number), hex, tolerance); }
function showsColour(key, hex) {
    return kvn.viewPixels("Input " + input(key).number, "320,180;160,90;480,270").split(";").every(function (p) {
        return near(p, hex, 10);
    });
}
function received(guest) { return guests({do: "received", guest: guest}); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 30p"}}));
waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var blue = kvn.addInput("Colour", JSON.stringify({colour: "#2080E0"}));
kvn.exec("ActiveInput", blue);

function joinAndJudge(policy, password) {
    var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: password}}));
    var joined = guests({do: "join", guest: policy, name: "Gst " + policy, password: password, policy: policy,
                         colour: [0x20, 0xA0, 0x40], tone: 1000, wait: true});
    expectEqual([joined.status, joined.state], [200, "connected"], policy + " joins: " + joined.body);
    if (policy === "max-bundle")
        expectTrue(/m=audio 0 [^]*a=bundle-only[^]*m=application 0 /.test(joined.offer),
                   "webrtcbin offers bundle-only audio and data: " + joined.offer);
    var answer = JSON.parse(joined.body).sdp;
    expectTrue(/a=group:BUNDLE video0 audio1 application2/.test(answer) && !/\nm=\w+ 0 /.test(answer),
               policy + ": every section answered inside the bundle: " + answer);
    waitFor(function () { return showsColour(key, "20A040"); },
            policy + ": the input shows #20A040: " + kvn.viewPixels("Input " + input(key).number, "320,180"), 20000);
    waitFor(function () { return Number(kvn.postMeters(key).split(",")[0]) > 0.1; },
            policy + ": the tone on the input's meters: " + kvn.postMeters(key), 15000);
    waitFor(function () {
        return received(policy).messages.some(function (m) { return m.indexOf('"type":"settings"') >= 0; });
    }, policy + ": the settings message on the data channel", 15000);
    waitFor(function () { return received(policy).frames >= 30; },
            policy + ": the return decoded: " + JSON.stringify(received(policy)), 20000);
    var before = received(policy).frames;
    waitFor(function () { return received(policy).frames >= before + 30; },
            policy + ": the return keeps coming: " + before + " then " + JSON.stringify(received(policy)), 20000);
    var got = received(policy);
    expectEqual(got.size, [1280, 720], policy + ": the return at the call's size");
    kvn.log(policy + ": return " + got.frames + " pictures, lately " + got.fps.toFixed(1) + " a second, " +
            JSON.stringify(got.size));
    guests({do: "close", guest: policy});
    return key;
}
joinAndJudge("max-bundle", "gb");
joinAndJudge("max-compat", "gc");

var unbundled = kvn.addInput("VideoCall", JSON.stringify({call: {password: "gn"}}));
var none = guests({do: "join", guest: "none", name: "Gst none", password: "gn", policy: "none",
                   colour: [0x20, 0xA0, 0x40], tone: 1000});
expectTrue(!/a=group:BUNDLE/.test(none.offer) && /\nm=audio [1-9]/.test(none.offer),
           "webrtcbin's none offers no group and its own transports: " + none.offer);
expectEqual([none.status, none.body],
            [400, '{"error":"The offer must bundle its media: every section in one a=group:BUNDLE","ok":false}'],
            "a guest that bundles nothing refused plainly");
expectTrue(!input(unbundled).source.call.connected && input(unbundled).title === "Kavren Call",
           "the refused guest took no input: " + JSON.stringify(input(unbundled).source.call));
guests({do: "close", guest: "none"});

// Bad offers: each answered or refused, never the server down.
var bad = guests({do: "bad", guest: "max-bundle", password: "gb"}).answers;
bad.forEach(function (a) {
    kvn.log("bad offer, " + a.case + ": " + a.status);
    expectTrue(a.status === 200 || a.status === 400, a.case + " answered or refused: " + a.status + " " + a.body);
    if (a.case === "outside the group" && a.status === 200)
        expectTrue(/m=audio 0 /.test(JSON.parse(a.body).sdp), "a bundle-only section outside the group is rejected");
});
joinAndJudge("max-bundle", "gd");
"webrtcbin guests served";
