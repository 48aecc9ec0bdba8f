// Cuts, a fade and layers of colour inputs: after each step the picture
// /snapshot.jpg serves is saved, and the judge decodes it, so that a frame
// kept when it should have been drawn again (the output of the step before)
// fails. Pixels at 640 x 360: the whole picture, and the layer's tile in the
// top-right quarter.

var steps = 0;
// Whether the program's own read-back of the output shows the step, so the
// snapshot is not taken of a frame still on its way; the judge is the
// snapshot's decoded pixels.
function shown(pixels) {
    var points = pixels.map(function (p) {
        var xy = p[0].split(",").map(Number);
        return (xy[0] * 3) + "," + (xy[1] * 3);
    });
    var got = kvn.outputPixels(points.join(";")).split(";");
    return pixels.every(function (p, i) {
        var c = got[i].split(",").map(Number);
        var want = [1, 3, 5].map(function (at) { return parseInt(p[1].substr(at, 2), 16); });
        return want.every(function (v, k) { return Math.abs(c[k] - v) <= 40; });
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
        kvn.log("expect-pixel " + file + " " + p[0] + " " + p[1] + " 40");
    });
}

var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
if (kvn.exec("Cut", red) === "Function not found: Cut") {
    "SKIP the Cut function is not in this build";
} else {
    expectOutput("a cut to red", [["320,180", "#FF0000"], ["600,40", "#FF0000"]]);
    expectEqual(kvn.exec("Cut", blue), "", "Cut");
    expectOutput("a cut to blue", [["320,180", "#0000FF"], ["20,340", "#0000FF"]]);
    expectEqual(kvn.execJson("Fade", '{"Input":"' + red + '","Duration":"400"}'), "", "Fade");
    // A fade switches the active input once its run ends.
    waitFor(function () { return show().active === red; }, "the fade to end", 30000);
    expectOutput("a fade to red", [["320,180", "#FF0000"], ["20,20", "#FF0000"]]);
    kvn.patchInput(red, '{"layers":[{"input":"' + green + '","position":{"zoom":0.5,"panX":0.5,"panY":0.5}}]}');
    expectOutput("a layer on red", [["480,90", "#00FF00"], ["160,270", "#FF0000"], ["480,270", "#FF0000"]]);
    kvn.patchInput(green, '{"source":{"colour":"#FFFF00"}}');
    expectOutput("the layer's colour changed", [["480,90", "#FFFF00"], ["160,270", "#FF0000"]]);
    kvn.patchInput(red, '{"layers":[]}');
    expectOutput("the layer gone", [["480,90", "#FF0000"], ["160,270", "#FF0000"]]);
    expectEqual(JSON.parse(kvn.state()).active, red, "the active input");
    "compositing ok";
}
