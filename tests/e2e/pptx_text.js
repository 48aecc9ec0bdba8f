// The built-in renderer's text and tables on the real program, with a
// failing soffice: tesseract reads the inherited title, the numbered items
// ("1.", "2.", "a)", "iii.") and the deck's slide number (3, after a hidden
// slide) on saved pictures; ffmpeg reads the table's header fill and the
// merged cell's fill across its old seam; pptx_text.check.sh finds the ink
// of the autofit box inside it.
// env: PATH=nosoffice:/usr/bin:/bin
var work = kvn.readFile("work-folder.txt");
var expected = JSON.parse(kvn.readFile(work + "/decks/expected.json"));

var deck = kvn.addInput("PowerPoint", JSON.stringify({path: work + "/decks/text.pptx"}));
kvn.exec("Cut", deck);
var bg = expected.background;
waitFor(function () { return nearHex(outputPixel(bg[0], bg[1]), bg[2]); }, "the first slide on the Output", 20000);
expectTrue(kvn.saveOutput("text1.png"), "saveOutput text1.png");
expected.texts["1"].forEach(function (t) {
    kvn.log("expect-text text1.png " + t.slice(0, 4).join(",") + " " + t[4]);
});

kvn.exec("NextItem", deck);
var header = expected.pixels["2"][0];
waitFor(function () { return nearHex(outputPixel(header[0], header[1]), header[2]); }, "the table slide on the Output", 20000);
expectEqual(input(deck).selectedIndex, 1, "NextItem skipped the hidden slide");
expectTrue(kvn.saveOutput("text3.png"), "saveOutput text3.png");
expected.texts["2"].forEach(function (t) {
    kvn.log("expect-text text3.png " + t.slice(0, 4).join(",") + " " + t[4]);
});
expected.pixels["2"].forEach(function (p) { kvn.log("expect-pixel text3.png " + p[0] + "," + p[1] + " #" + p[2] + " 8"); });
"ok";
