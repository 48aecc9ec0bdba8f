// The program on the Qt RHI back end: cuts and fades between colour
// inputs, each step's /snapshot.jpg saved and judged at one pixel against
// the colour it must show. rhi_backend.check.sh then runs this script again
// on the OpenGL back end and compares the two runs' pictures.
// env: KVN_RHI=rhi-gl
function expectEqual(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}

var steps = 0;
// Saves the output after the step and names what the judge must find in it.
function expectOutput(what, pixels) {
    kvn.sleep(400);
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
