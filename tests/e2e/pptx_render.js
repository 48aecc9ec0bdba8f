// The built-in renderer on the real program, with a failing soffice: the
// fixture deck's shapes, picture, turned group and gradient show in their
// colours (expected.json of render_fixture.py, judged by ffmpeg on saved
// pictures); "NextItem" skips the hidden slide; a table's borders join at
// its outer corners (table.json); a 4:3 deck's cached
// Slide1.png is 1440x1080 (ffprobe); pptx_render.check.sh reads the log;
// a long deck is left rendering for the quit.
// env: PATH=nosoffice:/usr/bin:/bin
var work = kvn.readFile("work-folder.txt");
var expected = JSON.parse(kvn.readFile(work + "/decks/expected.json"));

var deck = kvn.addInput("PowerPoint", JSON.stringify({path: work + "/decks/shapes.pptx"}));
kvn.exec("Cut", deck);
var slides = Object.keys(expected).sort();
for (var s = 0; s < slides.length; ++s) {
    var points = expected[slides[s]];
    if (s > 0)
        kvn.exec("NextItem", deck);
    waitFor(function () { return nearHex(outputPixel(points[0][0], points[0][1]), points[0][2]); },
            "slide " + slides[s] + " on the Output", 20000);
    var png = "slide" + slides[s] + ".png";
    expectTrue(kvn.saveOutput(png), "saveOutput " + png);
    points.forEach(function (p) { kvn.log("expect-pixel " + png + " " + p[0] + "," + p[1] + " #" + p[2] + " 8"); });
}
expectEqual(input(deck).selectedIndex, 1, "NextItem went from the first slide to the third (the second is hidden)");

var square = kvn.addInput("PowerPoint", JSON.stringify({path: work + "/decks/square.pptx"}));
kvn.exec("Cut", square);
waitFor(function () { return nearHex(outputPixel(960, 540), "FF8000"); }, "the 4:3 deck", 20000);
expectTrue(nearHex(outputPixel(100, 540), "000000"), "the 4:3 slide is pillarboxed: " + outputPixel(100, 540));
// A table's 3-point borders meet at its outer corners without a notch.
var corners = JSON.parse(kvn.readFile(work + "/decks/table.json"));
var table = kvn.addInput("PowerPoint", JSON.stringify({path: work + "/decks/table.pptx"}));
kvn.exec("Cut", table);
waitFor(function () { return nearHex(outputPixel(corners[4][0], corners[4][1]), corners[4][2]); }, "the table deck", 20000);
expectTrue(kvn.saveOutput("table.png"), "saveOutput table.png");
corners.forEach(function (p) { kvn.log("expect-pixel table.png " + p[0] + "," + p[1] + " #" + p[2] + " 8"); });
// A long deck still rendering when the program quits (pptx_render.check.sh:
// nothing of it is left in place).
kvn.addInput("PowerPoint", JSON.stringify({path: work + "/decks/many.pptx"}));
waitFor(function () { return kvn.fileExists(work + "/nosoffice/many.pptx.called"); }, "the long deck's conversion", 10000);
"ok";
