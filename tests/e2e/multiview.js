// Multiview 1 in layout 0 at 1920 x 1080: a red programme, a blue preview
// and a -18 dBFS tone on the master. The judge decodes the picture
// /snapshot.jpg?source=multiview serves (tile centres) and a lossless save
// of the view (2 px tally border, 33.75 px label bars, the output's meter).
function run(fn, input, value) { expectEqual(kvn.exec(fn, input || "", value || ""), "", fn); }
function labelDraws() { return Number(kvn.hook("outputs.compositorCount", "labels")); }

var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var tone = kvn.addInput("TestSignal");
run("Cut", red);
run("PreviewInput", blue);
run("TestSignalTone", tone, "1khz");
// Heard on the master without going on air.
run("AudioAutoOff", tone);
run("AudioOn", tone);
kvn.updateSettings(JSON.stringify({outputs: {multiView: [{preset: 0}]}}));
kvn.watchView("MultiView", true);

// Layout 0: preview and output pictures 885.8 x 498.3 below 33.75 px label bars, centred at y 285.9.
var tiles = [[480, 286, "#0000FF", 30], [1440, 286, "#FF0000", 30]];
// The output's block starts at x 995.1, y 3: its 2 px border and its label bar down to y 36.75.
// The output's left meter at -18 dBFS: green to 70 % of its bar (y 206 to 485), 60 % black above.
var frame = [[996, 270, "#C00000", 8], [994, 270, "#0A0D0F", 4], [998, 270, "#FF0000", 8], [1440, 535, "#C00000", 8],
             [1800, 35, "#C00000", 8], [1800, 37, "#FF0000", 8], [840, 20, "#E08000", 8],
             [1857, 300, "#1AD933", 8], [1857, 150, "#660000", 8], [1857, 60, "#FF0000", 8]];
// Saved once the program's read-back of the view shows them all (the meter risen to the tone).
var judged = tiles.concat(frame);
waitFor(function () {
    var got = kvn.viewPixels("MultiView", judged.map(function (p) { return p[0] + "," + p[1]; }).join(";")).split(";");
    return judged.every(function (p, i) { return nearHex(got[i].split(",").map(Number), p[2].substring(1), p[3]); });
}, "the multiview drawn", 20000);
expectEqual(kvn.hook("snapshot", "1920|mv.jpg|multiview"), "ok", "the multiview snapshot");
expectEqual(kvn.saveView("MultiView", "mv.png"), true, "the multiview saved");
tiles.forEach(function (p) { kvn.log("expect-pixel mv.jpg " + p[0] + "," + p[1] + " " + p[2] + " " + p[3]); });
frame.forEach(function (p) { kvn.log("expect-pixel mv.png " + p[0] + "," + p[1] + " " + p[2] + " " + p[3]); });

// Labels are drawn again only when a title changes, not for a new picture.
var before = labelDraws();
kvn.patchInput(red, '{"source":{"colour":"#FF00FF"}}');
kvn.sleep(500);
expectEqual(labelDraws(), before, "label draws after a new picture");
kvn.patchInput(red, '{"title":"Red Camera"}');
eventually(function () { expectEqual(labelDraws(), before + 1, "label draws after a new title"); });
kvn.watchView("MultiView", false);
"multiview ok";
