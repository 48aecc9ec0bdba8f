// Presentation inputs from outside: a 3-page PDF (red, green, blue) steps
// with "NextItem" and wraps, and advances by itself with a slide time of
// 1 s; a .pptx goes through the stand-in soffice on PATH; a corrupt PDF
// shows the error card and sets the input's error; the clicker item leaves
// one pair of shortcuts; a deck whose converter never ends is left running
// for the quit after its input was deleted (presentation.check.sh: no converter outlives the program,
// and a second run on the same data folder takes the .pptx from the cache).
// env: PATH=bin:/usr/bin:/bin
var work = kvn.readFile("work-folder.txt");
function deck(name) { return work + "/decks/" + name; }
function centre() { return kvn.outputPixels("960,540").split(",").map(Number); }
function near(rgb, want) {
    return Math.abs(rgb[0] - want[0]) <= 8 && Math.abs(rgb[1] - want[1]) <= 8 && Math.abs(rgb[2] - want[2]) <= 8;
}
function showing(want, what) { waitFor(function () { return near(centre(), want); }, what, 15000); }

var pdf = kvn.addInput("PowerPoint", JSON.stringify({path: deck("colours.pdf")}));
kvn.exec("Cut", pdf);
showing([255, 0, 0], "the PDF's first page, red");
var colours = [["#FF0000", [255, 0, 0]], ["#00FF00", [0, 255, 0]], ["#0000FF", [0, 0, 255]], ["#FF0000", [255, 0, 0]]];
for (var i = 0; i < colours.length; ++i) {
    if (i > 0) {
        kvn.exec("NextItem", pdf);
        showing(colours[i][1], "page " + (i % 3 + 1) + " after NextItem");
    }
    expectTrue(kvn.saveOutput("pdf-" + i + ".png"), "saveOutput");
    kvn.log("expect-pixel pdf-" + i + ".png 960,540 " + colours[i][0] + " 8");
}
expectEqual(input(pdf).selectedIndex, 0, "NextItem wrapped to the first page");

// One slide a second by itself.
kvn.exec("SetPictureTransition", pdf, "1");
kvn.exec("Play", pdf);
var start = Date.now();
waitFor(function () { return input(pdf).selectedIndex === 1; }, "the slide timer's first advance", 4000);
expectTrue(Date.now() - start >= 800, "not before its second: " + (Date.now() - start) + " ms");
showing([0, 255, 0], "green after the timer");
kvn.exec("SetPictureTransition", pdf, "0");

// A .pptx through the stand-in soffice (its PDF is yellow, then cyan).
var talk = kvn.addInput("PowerPoint", JSON.stringify({path: deck("talk.pptx")}));
kvn.exec("Cut", talk);
showing([255, 255, 0], "the converted deck's first page, yellow");
kvn.exec("NextItem", talk);
showing([0, 255, 255], "its second page, cyan");

// A corrupt PDF: the error card and the input's error.
var bad = kvn.addInput("PowerPoint", JSON.stringify({path: deck("corrupt.pdf")}));
kvn.exec("Cut", bad);
waitFor(function () { return !!input(bad).error; }, "the corrupt PDF's error", 15000);
kvn.log("corrupt PDF error: " + input(bad).error);
expectTrue(/PDF/.test(input(bad).error), "the error names the PDF: " + input(bad).error);
waitFor(function () { return near(centre(), [0x14, 0x18, 0x1D]); }, "the error card's background", 5000);
expectTrue(kvn.saveOutput("corrupt.png"), "saveOutput corrupt");
kvn.log("expect-text corrupt.png 0,415,1920,100 PowerPoint");

// The clicker item, chosen twice on two inputs: one pair, on the last.
expectEqual(kvn.inputMenu(pdf, "Clicker Controls"), "Clicker Controls This Presentation (PageDown / PageUp)",
            "the clicker item");
kvn.inputMenu(talk, "Clicker Controls");
kvn.inputMenu(talk, "Clicker Controls");
var pairs = JSON.parse(kvn.settings()).shortcuts.filter(function (s) { return s.fn === "NextItem" || s.fn === "PreviousItem"; });
expectEqual(pairs.map(function (s) { return s.key + ">" + s.fn + "@" + s.input; }),
            ["PageDown>NextItem@" + talk, "PageUp>PreviousItem@" + talk], "one clicker pair on the .pptx input");
kvn.log("expect-jq data/settings.json [.shortcuts[] | select(.key == \"PageDown\" and .fn == \"NextItem\")] | length == 1");
kvn.log("expect-jq data/settings.json [.shortcuts[] | select(.key == \"PageUp\" and .fn == \"PreviousItem\")] | length == 1");

// A conversion that never ends: its input is deleted while it runs, and
// the converter is still running when the program quits.
var slow = kvn.addInput("PowerPoint", JSON.stringify({path: deck("slow.pptx")}));
waitFor(function () { return kvn.fileExists(work + "/bin/slow.pid"); }, "the slow conversion's converter", 15000);
kvn.exec("RemoveInput", slow);
waitFor(function () { return input(slow) === null; }, "the slow deck's input gone", 5000);
kvn.exec("Cut", pdf);
showing([0, 255, 0], "the PDF input still showing after the removal");
"ok";
