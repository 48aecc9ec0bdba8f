// netns:
// time-limit: 120
// A guest's stream that starts over: an aiortc guest (call_peers/guests.py)
// sends #C03020, then goes on under another SSRC with its sequence numbers
// 10,000 behind and a #2050D0 picture, as a sender that restarted its
// stream does. The input follows it to the new picture (the received order
// starts again at a key frame) instead of refusing the new numbers as too
// late until they come round.
// The input's view at three points within 10 of `hex`.
function showsColour(key, hex) {
    return kvn.viewPixels("Input " + input(key).number, "960,540;480,270;1440,810").split(";").every(function (p) {
        return nearHex(p.split(",").map(Number), hex, 10);
    });
}

waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
var eve = guests({do: "join", guest: "eve", name: "Eve", password: "s3cret", colour: [0xC0, 0x30, 0x20],
                  size: [640, 360], audio: false, wait: true});
expectEqual([eve.status, eve.state], [200, "connected"], "Eve joins: " + eve.body);
waitFor(function () { return showsColour(key, "C03020"); },
        "the input shows #C03020: " + kvn.viewPixels("Input " + input(key).number, "960,540"), 15000);
guests({do: "restart", guest: "eve", colour: [0x20, 0x50, 0xD0], back: 10000});
waitFor(function () { return showsColour(key, "2050D0"); },
        "the input follows the restarted stream to #2050D0: " + kvn.viewPixels("Input " + input(key).number, "960,540"),
        15000);
kvn.saveView("Input " + input(key).number, "restarted.png");
kvn.log("expect-pixel restarted.png 960,540 #2050D0 10");
"the restarted stream is shown";
