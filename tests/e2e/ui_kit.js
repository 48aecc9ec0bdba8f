// The window kit on the real program: the input preview popup shows a red
// Colour input, its full-screen button and the theme's button colours, a
// press on the picture closes it; the pixel and sound probes read the
// programme. Pixels of the PNGs are judged by ffmpeg after the run.
function rectOf(text) {
    var r = text.split(" ")[0].split(",").map(Number);
    return {x: r[0], y: r[1], w: r[2], h: r[3]};
}

var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "Cut to red");

// The programme through the pixel probes.
eventually(function () {
    expectEqual(kvn.outputPixels("960,540;5,7;-1,0"), "255,0,0;255,0,0;0,0,0", "outputPixels");
});
expectEqual(kvn.outputPixels(""), "255,0,0", "an empty point is (0,0)");
expectEqual(kvn.outputPixels("a,b;1920,0"), "255,0,0;0,0,0", "malformed points read 0; x 1920 is outside");
expectTrue(kvn.saveOutput("output.png"), "saveOutput writes the PNG");
expectEqual(kvn.saveOutput("no/such/folder/output.png"), false, "an unwritable path");
kvn.log("expect-media output.png stream:0:width=1920");
kvn.log("expect-media output.png stream:0:height=1080");
kvn.log("expect-pixel output.png 960,540 #FF0000 0");

// The master meters with the test tone on the master.
expectEqual(kvn.exec("AudioTestTone", "", "M,Tone"), "", "AudioTestTone");
eventually(function () {
    var levels = kvn.meters().split(",").map(Number);
    expectTrue(Math.abs(levels[0] - 0.1259) < 0.01 && Math.abs(levels[1] - 0.1259) < 0.01, "meters: " + kvn.meters());
});

// The input preview popup, opened by its test hook.
expectEqual(kvn.hook("openInputPreview", red), "open", "the popup opens");
var dump = eventually(function () {
    var widgets = kvn.dumpWidgets("Input Preview");
    expectTrue(widgets.indexOf("kvn::MonitorView") === 0, "the popup is a MonitorView: " + widgets);
    expectTrue(widgets.indexOf("kvn::Btn") > 0, "the popup holds a Btn: " + widgets);
    return widgets;
});
var size = dump.split("\n")[0].split(" ")[3].split("x").map(Number);
var cx = Math.floor(size[0] / 2), cy = Math.floor(size[1] / 2);
// Saved once the popup paints its picture (a frame after it opened).
function windowShows(title, x, y, hex, tolerance) {
    eventually(function () {
        var got = kvn.windowPixels(title, x + "," + y).split(",").map(Number);
        expectTrue(nearHex(got, hex, tolerance), title + " at " + x + "," + y + ": " + got + ", not #" + hex);
    });
}
windowShows("Input Preview", cx, cy, "FF0000", 8);
expectTrue(kvn.snapshotWindow("Input Preview", "preview.png"), "snapshotWindow");
kvn.log("expect-pixel preview.png " + cx + "," + cy + " #FF0000 8");

// Full screen and back through the button's tool tip.
expectTrue(kvn.clickTip("Input Preview", "Show on the whole screen"), "the full-screen button");
var back = eventually(function () {
    var found = kvn.tipButtons("Input Preview", "Back to the window");
    expectTrue(found !== "", "the button now reads Back to the window");
    return found;
});
var button = rectOf(back);

// The button's background in two themes.
kvn.updateSettings('{"display":{"theme":"Blue"}}');
windowShows("Input Preview", button.x + 3, button.y + 3, "243B5C", 2);
expectTrue(kvn.snapshotWindow("Input Preview", "blue.png"), "snapshot in Blue");
kvn.log("expect-pixel blue.png " + (button.x + 3) + "," + (button.y + 3) + " #243B5C 2");
kvn.updateSettings('{"display":{"theme":"Charcoal8"}}');
windowShows("Input Preview", button.x + 3, button.y + 3, "293038", 2);
expectTrue(kvn.snapshotWindow("Input Preview", "charcoal.png"), "snapshot in Charcoal8");
kvn.log("expect-pixel charcoal.png " + (button.x + 3) + "," + (button.y + 3) + " #293038 2");

// A press on the picture closes the popup.
expectTrue(kvn.clickTip("Input Preview", "Back to the window"), "back to the window");
eventually(function () {
    expectTrue(kvn.tipButtons("Input Preview", "Show on the whole screen") !== "", "the popup back in its window");
});
expectEqual(kvn.mouse("Input Preview", cx, cy, "press"), "kvn::MonitorView", "the press lands on the picture");
eventually(function () { expectEqual(kvn.windows().indexOf("Input Preview"), -1, "the popup closed"); });
"ui kit ok";
