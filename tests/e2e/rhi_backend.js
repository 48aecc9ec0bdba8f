// The program on the Qt RHI back end: cuts and fades between colour
// inputs, each step's /snapshot.jpg saved and judged at one pixel against
// the colour it must show. rhi_backend.check.sh then runs this script again
// on the OpenGL back end and compares the two runs' pictures.
// env: KVN_RHI=rhi-gl

var steps = 0;
// Whether the program's own read-back of the output shows the step, so the
// snapshot is not taken of a frame still on its way; the judge is the
// snapshot's decoded pixels.
function shown(pixels) {
    var got = kvn.outputPixels(pixels.map(function (p) {
        return p[0].split(",").map(function (v) { return Number(v) * 3; }).join(",");
    }).join(";")).split(";");
    return pixels.every(function (p, i) {
        var c = got[i].split(",").map(Number);
        return [1, 3, 5].every(function (at, k) { return Math.abs(c[k] - parseInt(p[1].substr(at, 2), 16)) <= 12; });
    });
}
// Saves the output after the step and names what the judge must find in it.
// A loaded machine may draw a 1080p frame a second: the deadlines only
// bound a renderer that stalled.
function expectOutput(what, pixels) {
    waitFor(function () { return shown(pixels); }, "the output after " + what, 30000);
    // The snapshot's scaled capture is read back a few frames behind: a
    // loaded machine takes longer for them, so they are counted.
    kvn.renderGapsStart();
    waitForFrames(6, "six frames rendered after " + what);
    var file = "step" + (++steps) + ".jpg";
    expectEqual(kvn.hook("snapshot", "640|" + file + "|output"), "ok", "the snapshot after " + what);
    pixels.forEach(function (p) {
        kvn.log("expect-pixel " + file + " " + p[0] + " " + p[1] + " 12");
    });
}

var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "Cut");
expectOutput("a cut to red", [["630,350", "#FF0000"]]);
expectEqual(kvn.exec("Cut", blue), "", "Cut");
expectOutput("a cut to blue", [["10,350", "#0000FF"]]);
// A fade switches the active input once its run ends.
function faded(what) {
    waitFor(function () { return JSON.parse(kvn.state()).active === red; }, what + " to end", 30000);
}
expectEqual(kvn.execJson("Fade", '{"Input":"' + red + '","Duration":"1500"}'), "", "a slow Fade");
faded("the slow fade");
expectOutput("the slow fade's end", [["320,180", "#FF0000"]]);
expectEqual(kvn.exec("Cut", blue), "", "Cut back to blue");
expectEqual(kvn.execJson("Fade", '{"Input":"' + red + '","Duration":"400"}'), "", "Fade");
faded("the fade");
expectOutput("a fade to red", [["630,10", "#FF0000"]]);
"rhi back end ok";
