// A fine pattern (another grey every pixel) as an overlay at a fifth of a
// 640x360 output, then zoomed to fill it while its picture stands, then on
// air. The judge (overlay_detail.check.sh) decodes the saved outputs: at a
// fifth each pixel shows the pattern's pixel it falls on, as a drawing of
// the whole picture shows it; filling the output, every pixel is the
// pattern's own, which a small conversion blown up is not.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}}));
var black = kvn.addInput("Colour", '{"colour":"#000000"}');
var pattern = kvn.addInput("Video", JSON.stringify({path: "pattern.mp4"}));
waitFor(function () { return input(pattern).duration > 500; }, 20000, "the pattern opens");

// The pattern's grey at (x, y), video range taken to 0..255.
function grey(x, y) {
    var code = 16 + (97 * x + 53 * y + 7 * x * y) % 220;
    return Math.round((code - 16) * 255 / 219);
}
// Waits until the output shows each [x, y, grey] within 3 (or the point's
// own fourth figure), then saves it.
function expectSaved(file, what, points) {
    var where = points.map(function (p) { return p[0] + "," + p[1]; }).join(";");
    var shows = function () {
        var got = kvn.outputPixels(where).split(";");
        return points.every(function (p, i) {
            var within = p.length > 3 ? p[3] : 3;
            return got[i].split(",").map(Number).every(function (v) { return Math.abs(v - p[2]) <= within; });
        });
    };
    try {
        waitFor(shows, what, 15000);
    } catch (e) {
        throw new Error(e.message + ": " + kvn.outputPixels(where));
    }
    expectTrue(kvn.saveOutput(file), "saveOutput " + file);
}
// At a fifth the overlay covers 256..383 x 144..215; its pixel (k, l) falls
// on the pattern's pixel (5k + 2, 5l + 2).
function atAFifth(k, l) { return [256 + k, 144 + l, grey(5 * k + 2, 5 * l + 2)]; }
function own(x, y) { return [x, y, grey(x, y)]; }

expectEqual(kvn.exec("Cut", black), "", "black on air");
kvn.patchInput(pattern, JSON.stringify({positionMain: {zoom: 0.2}}));
expectEqual(kvn.exec("OverlayInput1In", pattern), "", "the overlay in");
// The overlay fades in: its brightest pixel (254, at 22, 0) within 1 says
// the fade is over to within 0.4 %, the judge's margin for every pixel.
expectSaved("fifth.png", "the overlay at a fifth", [atAFifth(0, 0), atAFifth(127, 71), atAFifth(100, 50), atAFifth(17, 61),
                                                    atAFifth(22, 0).concat([1]), [10, 10, 0]]);

expectEqual(kvn.exec("Pause", pattern), "", "the picture stands");
kvn.patchInput(pattern, JSON.stringify({positionMain: {zoom: 1}}));
expectSaved("filled.png", "the overlay filling the output", [own(0, 0), own(639, 359), own(321, 181), own(3, 350),
                                                             own(500, 20)]);

expectEqual(kvn.exec("OverlayInput1Out", pattern), "", "the overlay out");
expectEqual(kvn.exec("Cut", pattern), "", "the pattern on air");
expectSaved("onair.png", "the pattern on air", [own(1, 1), own(638, 358), own(320, 180), own(5, 351)]);
"overlay detail ok";
