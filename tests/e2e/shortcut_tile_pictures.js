// The Shortcuts Panel's tiles read their pictures beside the GUI thread,
// fitted to the tile: six shortcuts showing a PNG of 8000x8000 (244 MB
// decoded; shortcut_tile_pictures.setup.sh makes it) open in the panel
// while the GUI thread's frame clock is never held 0.4 s, each tile shows
// the picture once it has arrived, and the six hold less than 100 MB over
// the program (the kernel's figures from /proc).
var work = kvn.readFile("work-folder.txt");
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
// The frame clock's gaps once `more` frames have come since now.
function framesGapsAfterMore(more) {
    var frames = Number(kvn.frameGapsOwn().split(",")[1]);
    waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= frames + more; }, "more frames", 60000);
    return kvn.frameGapsOwn().split(",").map(Number);
}
var shortcuts = [];
for (var n = 1; n <= 6; ++n)
    shortcuts.push({fn: "Cut", title: "Picture " + n, key: "None", display: "Image", image: work + "/red.png"});
kvn.updateSettings(JSON.stringify({shortcuts: shortcuts}));
kvn.sleep(500);
var start = memoryMb("VmRSS");
var P = "Shortcuts";
// The frame clock's gaps counted while the script only sleeps (it runs on
// the GUI thread too), from frames before the panel opens to frames after
// its tiles were read.
kvn.frameGapsStart();
kvn.sleep(200);
kvn.openDialog("shortcutsPanel");
kvn.sleep(3000);
var gaps = framesGapsAfterMore(5);
kvn.log("the GUI thread's longest frame gap while the tiles' pictures were read: " + gaps[0] + " ms of its own, over " +
        gaps[1] + " frames");
expectTrue(gaps[0] < 400, "the frame clock held " + gaps[0] + " ms, less than 400");

var tiles = kvn.widgetRects(P, "ShortcutTile").split(";");
expectEqual(tiles.length, 6, "six tiles");
tiles.forEach(function (r, i) {
    var t = r.split(",").map(Number);
    eventually(function () {
        // Below the heading, left of the keys' badge.
        var got = kvn.windowPixels(P, (t[0] + 40) + "," + (t[1] + 60)).split(",").map(Number);
        expectTrue(nearHex(got, "FF0000", 40), "tile " + (i + 1) + " shows the red picture: " + got);
    });
});
var held = memoryMb("VmRSS") - start;
kvn.log("the six tiles hold " + held.toFixed(0) + " MB over " + start.toFixed(0) + " MB");
expectTrue(held < 100, "the six tiles hold " + held.toFixed(0) + " MB, less than 100");
"ok";
