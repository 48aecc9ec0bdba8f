// Fly-through renders with the real worker (kvn_fly.py on Debian's python3,
// numpy and OpenCV): two Colour cameras recorded, calibrated by the test
// from its own camera poses (the landmarks' projections stored as the
// calibration points). "ReplayMarkFly" "Fly 1" (engine "3D") takes the new
// event through "waiting", "rendering" and "ready" as the store shows it;
// the fly folder holds both camera clips and the flight, which
// replay_fly.check.sh measures with ffprobe (the preset's second at 25
// fps). "ReplayPlayLastEvent" then shows camera 1, the flight from the
// Clips camera and camera 2: each sampled picture of the Replay input is
// judged against its source's picture (the Colour inputs' colours; for
// the flight, the flight file's frame of the shown time, in the check). A
// second mark with engine "AI" and provider "Dummy" renders a dissolve whose
// middle frame the check finds halfway between the two cameras' colours;
// a third render sees the session folder's path turned into a link by
// something outside the program (replay_fly.peers.sh) once it started: the
// worker still reads the cameras' copies and writes its flight beneath the
// folder Replay holds, and the check finds nothing where the link led; a
// fourth render is under way when the program quits, and nothing writes
// its flight after the exit.
// time-limit: 150
if (kvn.fileExists("fly-skip.txt")) {
    "SKIP " + kvn.readFile("fly-skip.txt").trim();
} else {
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function stats(key) { return JSON.parse(kvn.sourceStats(key)); }
function view(key) { return "Input" + input(key).number; }
function events() { return input(replay).source.replay.events; }
function eventById(id) { return events().filter(function (e) { return e.id === id; })[0]; }

var colours = ["#C03020", "#2060D0"];
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"},
                                   ext: {freezefly: {python: "/usr/bin/python3"}}}));
var cams = colours.map(function (c) { return kvn.addInput("Colour", JSON.stringify({colour: c})); });

// Two cameras on the near side, 6 m up, aimed at the centre spot.
var size = [640, 360];
var K = [600, 0, 320, 0, 600, 180, 0, 0, 1];
function pose(centre) {
    var f = centre.map(function (v) { return -v; });
    var n = Math.hypot(f[0], f[1], f[2]);
    f = f.map(function (v) { return v / n; });
    var r = [f[1], -f[0], 0];
    var rn = Math.hypot(r[0], r[1]);
    r = r.map(function (v) { return v / rn; });
    var d = [f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]];
    var R = r.concat(d, f);
    var t = [0, 1, 2].map(function (i) {
        return -(R[i * 3] * centre[0] + R[i * 3 + 1] * centre[1] + R[i * 3 + 2] * centre[2]);
    });
    return {R: R, t: t};
}
// Landmarks by index (court metres): centre spot and circle, corners, free-throw lines, rims.
var landmarks = [[0, 0, 0, 0], [1, 0, -7.5, 0], [2, 0, 7.5, 0], [3, -1.8, 0, 0], [4, 1.8, 0, 0],
                 [7, -14, -7.5, 0], [8, -14, 7.5, 0], [11, -8.2, -2.45, 0], [12, -8.2, 2.45, 0],
                 [20, -12.425, 0, 3.05], [25, 14, -7.5, 0], [26, 14, 7.5, 0], [29, 8.2, -2.45, 0],
                 [30, 8.2, 2.45, 0], [38, 12.425, 0, 3.05]];
function calibration(camera, centre) {
    var p = pose(centre), points = [];
    landmarks.forEach(function (m) {
        var c = [0, 1, 2].map(function (i) { return p.R[i * 3] * m[1] + p.R[i * 3 + 1] * m[2] + p.R[i * 3 + 2] * m[3] + p.t[i]; });
        points.push(m[0], c[0] * K[0] / c[2] + K[2], c[1] * K[4] / c[2] + K[5]);
    });
    return {camera: camera, mode: "Fixed", K: K, R: p.R, t: p.t, width: size[0], height: size[1], error: 0.1,
            points: points, reference: ""};
}
var fly = {
    cameras: [calibration(1, [-5, -16, 6]), calibration(2, [5, -16, 6])],
    presets: [{name: "Fly 1", cameras: [1, 2], flySeconds: 1, before: 1.5, after: 1.5, engine: "3D"},
              {name: "Dream", cameras: [1, 2], flySeconds: 1, before: 1.5, after: 1.5, engine: "AI", provider: "Dummy"}]
};
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: cams, recording: true, folder: "session", size: "640x360", fly: fly}}));
waitFor(function () {
    var r = recorders().cameras;
    return r["0"] && r["1"] && r["0"].last - r["0"].first >= 2500 && r["1"].last - r["1"].first >= 2500;
}, "2.5 s recorded on both cameras", 30000);

// The new event's states as the store shows them, polled.
function render(preset) {
    var before = events().length;
    expectEqual(kvn.exec("ReplayMarkFly", "", preset), "", "mark " + preset);
    expectEqual(events().length, before + 1, "the new event");
    var id = events().reduce(function (m, e) { return Math.max(m, e.id); }, 0);
    var seen = [];
    waitFor(function () {
        var e = eventById(id), state = e ? e.flyState : "(gone)";
        if (seen[seen.length - 1] !== state)
            seen.push(state);
        return state === "ready" || state.indexOf("error") === 0;
    }, preset + " rendered", 60000);
    expectEqual(seen, ["waiting", "rendering", "ready"], preset + "'s states");
    return eventById(id);
}
var e = render("Fly 1");
expectEqual([e.fly, e.flyChain, e.camera], ["Fly 1", [1, 2], 1], "the event's fly-through");
expectTrue(e.flyOut > e.flyIn, "the flight's span on the Clips camera");
var work = "session/fly/event" + e.id + "_1";
["/cam1_1.mov", "/cam2_2.mov"].forEach(function (f) { expectTrue(kvn.fileExists(work + f), work + f + " exported"); });
var flight = "session/fly/event" + e.id + "_1.avi";
expectTrue(kvn.fileExists(flight), flight + " rendered");
kvn.log("expect-media " + flight + " stream:v:0:nb_frames=25");
kvn.log("expect-media " + flight + " stream:v:0:r_frame_rate=25/1");
kvn.log("expect-media " + work + "/cam1_1.mov stream:v:0:codec_name=mjpeg");

// Camera 1, then the flight (held while its picture is saved), then camera 2.
var at = [e.inPoint * 1000, e.flyAt * 1000, e.outPoint * 1000, e.flyIn * 1000, e.flyOut * 1000];
function shown() { return stats(replay).ptsUs; }
expectEqual(kvn.exec("ReplayPlayLastEvent"), "", "play the event");
waitFor(function () { var p = shown(); return p >= at[0] && p < at[1] - 200000; }, "camera 1 plays", 10000);
expectTrue(kvn.saveView(view(replay), "first.png"), "camera 1's part saved");
expectTrue(kvn.saveView(view(cams[0]), "camera1.png"), "camera 1 saved");
waitFor(function () { var p = shown(); return p >= at[3] + 200000 && p < at[4] - 200000; }, "the flight plays", 10000);
kvn.exec("ReplayPause");
var held = 0;
waitFor(function () { var p = shown(), same = p === held; held = p; return same; }, "the flight held", 5000);
expectTrue(kvn.saveView(view(replay), "flight.png"), "the flight saved");
expectEqual(shown(), held, "the held picture");
kvn.log("replay-flight " + flight + " " + ((held - at[3]) / 1000).toFixed(1));
kvn.exec("ReplayPlay");
waitFor(function () { var p = shown(); return p > at[1] + 200000 && p <= at[2]; }, "camera 2 plays", 10000);
expectTrue(kvn.saveView(view(replay), "last.png"), "camera 2's part saved");
expectTrue(kvn.saveView(view(cams[1]), "camera2.png"), "camera 2 saved");
[["first.png", colours[0]], ["camera1.png", colours[0]], ["last.png", colours[1]], ["camera2.png", colours[1]]]
    .forEach(function (p) { kvn.log("expect-pixel " + p[0] + " 320,180 " + p[1] + " 14"); });
kvn.exec("ReplayStopEvents");

// The AI engine's dummy provider: a dissolve, frozen at the live moment again.
expectEqual(kvn.exec("ReplayLive"), "", "back to live");
var d = render("Dream");
var dissolve = "session/fly/event" + d.id + "_1.avi";
expectTrue(kvn.fileExists(dissolve), dissolve + " rendered");
kvn.log("replay-dissolve " + dissolve + " " + colours.join(" "));

// The session folder's path becomes a link once the third render started.
expectEqual(kvn.exec("ReplayMarkFly", "", "Fly 1"), "", "the mark before the link");
var linked = events().reduce(function (m, e) { return Math.max(m, e.id); }, 0);
waitFor(function () { return eventById(linked).flyState === "rendering"; }, "the render before the link", 30000);
kvn.writeFile("swap-now", "now");
waitFor(function () { return kvn.fileExists("swapped"); }, "the session folder's path a link", 10000);
waitFor(function () {
    var state = eventById(linked).flyState;
    return state === "ready" || state.indexOf("error") === 0;
}, "the render under the link", 60000);
expectEqual(eventById(linked).flyState, "ready", "the render under the link");
expectTrue(kvn.fileExists("session-moved/fly/event" + linked + "_1.avi"), "its flight beneath the held folder");
kvn.writeFile("swap-back", "back");
waitFor(function () { return kvn.fileExists("swapped-back"); }, "the session folder back on its path", 10000);
kvn.log("expect-media session/fly/event" + linked + "_1.avi stream:v:0:nb_frames=25");

// The program quits while a fourth flight renders: the check finds its file
// (if the worker got that far) unchanged after the exit.
expectEqual(kvn.exec("ReplayMarkFly", "", "Fly 1"), "", "a fourth mark");
var third = events().reduce(function (m, e) { return Math.max(m, e.id); }, 0);
waitFor(function () { return eventById(third).flyState === "rendering"; }, "the fourth flight renders", 30000);
kvn.log("replay-quit session/fly/event" + third + "_1.avi");
"replay fly ok";
}
