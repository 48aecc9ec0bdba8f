// The program on the Qt RHI back end: cuts and fades between colour
// inputs, each step's /snapshot.jpg saved and judged at one pixel against
// the colour it must show. rhi_backend.check.sh then runs this script again
// on the OpenGL back end and compares the two runs' pictures.
// env: KVN_RHI=rhi-gl

var steps = 0;
// Waits (up to 15 s: a loaded machine may draw a 1080p frame a second) until
// the program's own read-back of the output shows the step, so the snapshot
// is not taken of a frame still on its way; the judge is the snapshot's
// decoded pixels.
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
function expectOutput(what, pixels) {
    for (var started = Date.now(); !shown(pixels) && Date.now() - started < 15000;)
        kvn.sleep(200);
    // The snapshot's scaled capture is read back a few frames behind: a
    // loaded machine takes longer for them, so they are counted.
    kvn.renderGapsStart();
    waitFor(function () { return Number(kvn.renderGaps().split(",")[1]) >= 6; }, "six frames rendered", 15000);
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
expectEqual(kvn.execJson("Fade", '{"Input":"' + red + '","Duration":"1500"}'), "", "a slow Fade");
kvn.sleep(2000);
expectOutput("the slow fade's end", [["320,180", "#FF0000"]]);
expectEqual(kvn.exec("Cut", blue), "", "Cut back to blue");
expectEqual(kvn.execJson("Fade", '{"Input":"' + red + '","Duration":"400"}'), "", "Fade");
kvn.sleep(800);
expectOutput("a fade to red", [["630,10", "#FF0000"]]);
expectEqual(JSON.parse(kvn.state()).active, red, "the active input");
"rhi back end ok";
