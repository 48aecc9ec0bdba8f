// An NDI input on the stand-in NDI runtime (loaded from NDI_RUNTIME_DIR_V6)
// against ndi_input.peers.sh's source "CAM 1": added over HTTP, it reports
// 1920x1080 at 59.94 fields, interlaced, with sound; /snapshot.jpg shows the
// bars; a 3 s recording takes its sound. Then the source goes away (the last
// picture stays), comes back in a 16-bit layout the input does not take
// (nothing reported, the picture stays), and the input is deleted while on
// air. ndi_input.check.sh judges the snapshots and the recording's sound
// with ffmpeg, and the strict runtime's fault log.
function waitMs(ms) {  // kvn.sleep alone may come back early
    var until = Date.now() + ms;
    while (Date.now() < until)
        kvn.sleep(Math.min(100, until - Date.now()));
}
function api(query) {
    var answer = curlRequest("api-" + query);
    expectTrue(answer.indexOf("200") === 0, query + ": " + answer);
}
function snapshot(file, number) {
    expectEqual(curlRequest("jpg-" + file + "-source," + number + "+w,960"), "200", "/snapshot.jpg for " + file);
}
function told(action) {
    kvn.hook("snapshotPng", "go-" + action + ".png");
    waitFor(function () { return kvn.fileExists("done-" + action + ".txt"); }, 20000, "the peers to " + action);
}

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1280x720", frameRate: "NTSC 29.97p"},
    web: {enabled: true, port: peers.http.port},
    recording: {folder: "rec", wavRecord: true,
                recorders: [{format: "MP4", size: "320x180", frameRate: "", bitRateMbps: 1, hwEncoder: false}]}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

api("Function,AddInput+Value,NDI%7CCAM%201");
waitFor(function () { return show().inputs.length === 1; }, 10000, "the NDI input");
var cam = show().inputs[0];
expectEqual([cam.type, cam.source.deviceLabel], ["NDI", "CAM 1"], "the input AddInput made");
function signal() {
    var i = input(cam.key);
    return [i.width, i.height, Math.round(i.fps * 100) / 100, i.interlaced, i.hasAudio, i.error || ""];
}
try {
    waitFor(function () { return JSON.stringify(signal()) === JSON.stringify([1920, 1080, 59.94, true, true, ""]); },
            20000, "the input's signal");
} catch (e) {
    throw new Error(e.message + ": " + JSON.stringify(signal()));
}
expectTrue(kvn.readFile("pub-cam1.out").indexOf("connect Kavren") >= 0, "the receiver says its name");
expectEqual(kvn.exec("Cut", cam.key), "", "the input on air");
snapshot("bars", cam.number);
expectTrue(kvn.saveOutput("bars-programme.png"), "the programme saved");

// A live input's sound buffer first learns how its source delivers.
waitMs(2000);
expectEqual(kvn.exec("StartRecording"), "", "the recording starts");
waitMs(3000);
expectEqual(kvn.exec("StopRecording"), "", "the recording stops");
waitFor(function () { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length >= 2; }, 20000,
        "the recordings finish");

// The source goes away: the last picture stays.
told("stop-cam1");
waitMs(1000);
snapshot("gone", cam.number);
// It comes back as 16-bit 4:2:2, which the input does not take: nothing is
// reported and the picture stays.
told("p216");
waitFor(function () { return kvn.readFile("pub-p216.out").indexOf("connect Kavren") >= 0; }, 15000,
        "the receiver reaches the 16-bit source");
waitMs(1000);
expectEqual(signal(), [1920, 1080, 59.94, true, true, ""], "the signal after the 16-bit pictures");
snapshot("p216", cam.number);

// Deleted while its picture is on air: the receiver lives on until the
// picture is replaced (the strict runtime would say otherwise).
expectEqual(kvn.exec("RemoveInput", cam.key), "", "the on-air input deleted");
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
expectOutput("red replaces the NDI picture", [[640, 360, "#FF0000"]]);
"ndi input ok";
