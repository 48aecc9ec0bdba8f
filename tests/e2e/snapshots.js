// Snapshots of the Output and of an input into the recording folder; names
// that would leave it are refused; the frame clock goes on while a still or
// /snapshot.jpg is read. The pixel judge reads the files after the run.
function savedLines() {
    return kvn.hook("outputs.log").split("\n").filter(function (l) { return l.indexOf("Snapshot saved: ") >= 0; });
}
// The files are written on workers, which a loaded machine may leave waiting
// some seconds.
function waitSaved(n) {
    waitFor(function () { return savedLines().length >= n; }, n + " saved snapshots: " + savedLines().length, 20000);
    expectEqual(savedLines().length, n, "saved snapshots");
}

kvn.updateSettings('{"recording": {"folder": "data/settings.json/rec"}}');
expectEqual(kvn.exec("Snapshot"), "Unable to create the recording folder data/settings.json/rec", "no folder");
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180"}, recording: {folder: "rec"},
                                   web: {enabled: true, port: port}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
// The still is the Output's next frame: it must show the red input already
// (at the new size), which a loaded machine may take more than a few frames to render.
waitFor(function () { return outputIs([[160, 90, "#FF0000"], [4, 4, "#FF0000"], [315, 175, "#FF0000"]]); },
        "the Output red: " + kvn.outputPixels("160,90"), 10000);

expectEqual(kvn.exec("Snapshot"), "", "the default snapshot");
expectEqual(kvn.exec("Snapshot"), "", "a second one in the same second");
waitSaved(2);
// The two files are written on workers, so either may be reported first.
var names = savedLines().map(function (l) { return l.replace(/.*Snapshot saved: .*\//, ""); })
    .sort(function (a, b) { return a.length - b.length; });
if (!/^Kavren Capture \d\d [A-Z][a-z]+ 20\d\d \d\d-\d\d-\d\d\.png$/.test(names[0]))
    throw new Error("default name " + names[0]);
if (names[1] !== names[0] && names[1] !== names[0].replace(".png", " 2.png"))
    throw new Error("second name " + names[1]);

expectEqual(kvn.exec("SnapshotInput", blue, "input.png"), "", "the input snapshot");
expectEqual(kvn.exec("SnapshotInput", blue, "shots/x.jpg"), "", "a JPEG in a new folder");
waitSaved(4);
expectEqual(kvn.exec("SnapshotInput", "nobody", "n.png"), "Input not found", "no such input");
var refused = ["../x.png", "/tmp/kavren-snapshot-x.png", "shots/../../y.png"];
refused.forEach(function (name) {
    var answer = kvn.exec("Snapshot", "", name);
    if (answer.indexOf("Snapshot files stay in the recording folder") !== 0)
        throw new Error(name + " answered " + answer);
});
expectEqual(kvn.fileExists("x.png") || kvn.fileExists("/tmp/kavren-snapshot-x.png") || kvn.fileExists("y.png"), false,
            "nothing written outside");
// The render thread reads the still: a frame it takes long to draw does
// not stop the frame clock.
kvn.frameGapsStart();
kvn.stallRender(800);
// Two ticks on, the render thread is inside the long frame.
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, "two ticks", 20000);
kvn.exec("Snapshot", "", "still");
waitSaved(5);
expectEqual(kvn.fileExists("rec/still.png"), true, "a name without suffix gets .png");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 40; }, "the frames past the long one", 20000);
var own = kvn.frameGapsOwn().split(",").map(Number);
expectTrue(own[0] < 400, "the frame clock while the still was read: " + kvn.frameGapsOwn() +
           " (" + kvn.frameGapsList(50) + ")");

// /snapshot.jpg wider than the programme is read back whole, by the render
// thread while the server's thread waits (snapshots.peers.sh asks with curl).
kvn.frameGapsStart();
kvn.stallRender(800);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, "two ticks", 20000);
expectTrue(kvn.writeFile("req-1-640.png", ""), "the request for curl");
waitFor(function () { return kvn.fileExists("resp-1.jpg"); }, "curl's /snapshot.jpg", 30000);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 40; }, "the frames past the long one", 20000);
own = kvn.frameGapsOwn().split(",").map(Number);
expectTrue(own[0] < 400, "the frame clock while /snapshot.jpg was read: " + kvn.frameGapsOwn() + " (" +
           kvn.frameGapsList(50) + ")");
kvn.log("expect-media resp-1.jpg stream:0:width=640");

// The default name of the first still, without spaces for the judges: a copy.
kvn.log("snapshot-name " + names[0]);
kvn.log("expect-pixel rec/input.png 160,90 #0000FF 8");
kvn.log("expect-pixel rec/shots/x.jpg 160,90 #0000FF 12");
"snapshots ok";
