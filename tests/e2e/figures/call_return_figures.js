// netns:
// time-limit: 120
// The picture latency of a guest call's return, beside aiortc's own hop in
// the same run, run by hand, never by ctest (figures/run.sh
// call_return_figures): a cut between black and white on Output 1 at
// 1280x720 30p to the first picture the aiortc guest (../call_peers/
// guests.py) decodes with the new luma; then the guests' two aiortc
// connections of their own turning a 1280x720 picture black and white,
// from each turn to its first decoded picture.
function median(values) { values.sort(function (a, b) { return a - b; }); return values[Math.floor(values.length / 2)]; }
function logText() { return kvn.readFile("data/logs/kavren.log"); }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "NTSC 30p"}}));
waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var black = kvn.addInput("Colour", JSON.stringify({colour: "#000000"}));
var white = kvn.addInput("Colour", JSON.stringify({colour: "#FFFFFF"}));
expectEqual(kvn.exec("CutDirect", black), "", "the programme");
var ada = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pa"}}));
var joined = guests({do: "join", guest: "ada", name: "Ada", password: "pa", colour: [0x30, 0xC0, 0x30],
                     size: [1280, 720], wait: true});
expectEqual([joined.status, joined.state], [200, "connected"], "Ada joins: " + joined.body);
waitFor(function () { return guests({do: "received", guest: "ada"}).frames >= 60; }, "the return at the guest", 20000);

var took = [];
for (var i = 0; i < 12; ++i) {
    var up = i % 2 === 0;
    kvn.sleep(400);
    var at = Date.now() / 1000;
    expectEqual(kvn.exec("CutDirect", up ? white : black), "", "the cut");
    var first = null;
    waitFor(function () {
        first = guests({do: "lumas", guest: "ada"}).lumas.filter(function (e) {
            return e[0] > at && (up ? e[1] > 200 : e[1] < 60);
        })[0] || null;
        return first !== null;
    }, "the cut at the guest", 5000);
    took.push(1000 * (first[0] - at));
}
var hop = guests({do: "hop", flips: 12}).ms;
var ours = median(took), theirs = median(hop);
kvn.log("figure: cut to the guest's picture (ms) median " + ours.toFixed(0) + ", least " +
        Math.min.apply(null, took).toFixed(0) + ", most " + Math.max.apply(null, took).toFixed(0));
kvn.log("figure: aiortc's hop (ms) median " + theirs.toFixed(0) + ", least " + Math.min.apply(null, hop).toFixed(0) +
        ", most " + Math.max.apply(null, hop).toFixed(0));
kvn.log("figure: over the hop " + ((ours - theirs) / (1000 / 29.97)).toFixed(2) + " frames");
"call return figures";
