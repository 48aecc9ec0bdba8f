// The calibration window of replay camera 1 on a court picture of a known
// camera (replay_calibration.setup.sh, shown from the camera's stored
// picture once it is read beside the GUI thread). Solve refuses three marks; a worker that dies mid-solve is
// reported; seven landmarks marked with clicks are solved by the real
// fly-through worker, whose yellow court replay_calibration.check.sh finds
// within 2 px of the true lines in the window's picture; Save stores K, R
// and t in "fly", keeping the old picture path while the picture cannot be
// written ("fly" is a file there); a second Save, without a new solve, in a
// session whose "fly" folder can be made writes camera1_calibration.jpg
// (ffprobe) and keeps the solve.
var skip = kvn.fileExists("skip.txt");
var truth = skip ? null : JSON.parse(kvn.readFile("truth.json"));
var C = "Calibrate Camera 1 for Fly-throughs";
function windowOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
function status() { return kvn.widgetProperty(C, "calibStatus", "text"); }
function python(path) { kvn.updateSettings(JSON.stringify({ext: {freezefly: {python: path}}})); }

// Where a picture pixel lies in the window: the view's picture rectangle.
function windowPoint(p) {
    var v = kvn.widgetRect(C, "calibView").split(" ")[0].split(",").map(Number);
    var scale = Math.min(v[3] / truth.height, v[2] / truth.width);
    var x0 = v[0] + (v[2] - truth.width * scale) / 2, y0 = v[1] + (v[3] - truth.height * scale) / 2;
    return {x: x0 + p[0] * scale, y: y0 + p[1] * scale, x0: x0, y0: y0, scale: scale};
}
function mark(index) {
    var row = kvn.listItems(C).split("|").map(function (t) { return t.replace(/^\*/, ""); })
        .filter(function (t) { return t.indexOf((index + 1) + ". ") === 0; })[0];
    var at = kvn.listItemAt(C, row).split(",").map(Number);
    expectTrue(at.length === 2, "landmark " + index + " in the list: " + row);
    kvn.mouse(C, at[0], at[1], "click");
    var p = windowPoint(truth.marks[String(index)]);
    kvn.mouse(C, Math.round(p.x), Math.round(p.y), "click");
}
// The stored picture is read beside the GUI thread: the marks wait until
// the view shows it (a white line about the first landmark, where an empty
// view is dark).
function pictureShown() {
    var p = windowPoint(truth.marks["0"]), points = [];
    for (var dx = -2; dx <= 2; ++dx)
        for (var dy = -2; dy <= 2; ++dy)
            points.push(Math.round(p.x + dx) + "," + Math.round(p.y + dy));
    return kvn.windowPixels(C, points.join(";")).split(";").some(function (rgb) {
        return rgb.split(",").map(Number).every(function (v) { return v >= 128; });
    });
}
function calibrationSteps() {
    waitFor(pictureShown, "the stored picture in the view", 20000);
    [0, 1, 2].forEach(mark);
    expectEqual(status(), "3 points", "three marked");
    kvn.clickButton(C, "Solve");
    expectEqual(status(), "At least 4 points (better 6 or more).", "three are too few");
    [7, 8].forEach(mark);
    python("./dying-python");
    kvn.clickButton(C, "Solve");
    waitFor(function () { return status().indexOf("Cannot solve: ") === 0; }, "the dying worker: " + status(), 15000);
    python("/usr/bin/python3");
    [11, 20].forEach(mark);
    expectEqual(status(), "7 points", "seven marked");
    kvn.clickButton(C, "Solve");
    waitFor(function () { return status().indexOf("Error ") === 0; }, "the solve: " + status(), 60000);
    expectTrue(kvn.snapshotWindow(C, "solved.png"), "the window's picture");
    var origin = windowPoint([0, 0]);
    kvn.log("calibration-view " + origin.x0 + " " + origin.y0 + " " + origin.scale);
    kvn.clickButton(C, "Save");
}
function saveAgain() {
    // The stored picture, and with it the solve, once read beside the GUI thread.
    waitFor(pictureShown, "the stored picture in the view", 20000);
    expectEqual(status(), "", "nothing to say");
    kvn.clickButton(C, "Save");
}
function calibrate() {
    // Both folders as their folder field would choose them: only there may
    // a Replay input record, outside the data and recording folders.
    kvn.chooseFolder("blocked");
    kvn.chooseFolder("session");
    var replay = kvn.addInput("Replay", JSON.stringify({replay: {folder: "blocked",
        fly: {cameras: [{camera: 1, reference: "court.png"}]}}}));
    kvn.when("windowOpen(C)", "try { calibrationSteps(); } finally { if (windowOpen(C)) kvn.clickButton(C, 'Cancel'); }",
             "kvn.log('[later] ERROR no calibration window')", 10000);
    kvn.openDialog("replayFlyCalibration");
    var camera = input(replay).source.replay.fly.cameras[0];
    expectEqual([camera.camera, camera.K.length, camera.R.length, camera.t.length, camera.width, camera.height],
                [1, 9, 9, 3, 1280, 720], "the stored calibration");
    expectTrue(Math.abs(camera.K[0] - truth.K[0]) < 30, "the focal length " + camera.K[0]);
    expectEqual(camera.points.length, 21, "seven marks stored");
    expectEqual(camera.reference, "court.png", "no picture written where fly is a file");
    kvn.patchInput(replay, JSON.stringify({source: {replay: {folder: "session"}}}));
    kvn.when("windowOpen(C)", "try { saveAgain(); } finally { if (windowOpen(C)) kvn.clickButton(C, 'Cancel'); }",
             "kvn.log('[later] ERROR no calibration window')", 10000);
    kvn.openDialog("replayFlyCalibration");
    var again = input(replay).source.replay.fly.cameras[0];
    expectEqual([again.K, again.R, again.t, again.error], [camera.K, camera.R, camera.t, camera.error],
                "Save without a new solve keeps it");
    expectTrue(/session\/fly\/camera1_calibration\.jpg$/.test(again.reference), "the picture: " + again.reference);
    kvn.log("expect-media session/fly/camera1_calibration.jpg stream:v:0:codec_name=mjpeg");
    kvn.log("expect-media session/fly/camera1_calibration.jpg stream:v:0:width=1280");
}
if (!skip)
    calibrate();
skip ? "SKIP " + kvn.readFile("skip.txt").trim() : "replay calibration ok";
