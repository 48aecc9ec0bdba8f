// An NDI camera on the stand-in runtime (ndi_4k_source.peers.sh's "CAM 4K")
// that sends 3840x2160 at 60 pictures a second, on air in a 1920x1080 show
// at 30 frames a second. The frame clock keeps its pace and the renderer
// draws its frames; the camera's pictures beyond the show's rate are
// dropped and the program says so: the state has the camera's size and
// rate beside the show's, the log names what the camera sends, what the
// show is and how many pictures a second were dropped when it began, and
// the input's error stays clear (the camera works; its surplus drops by
// design). ndi_4k_source.check.sh judges the programme saved meanwhile
// against the bars. A busy machine may slow the stand-in below 60: any
// rate well past 30 is judged. Beside other work that took more than a
// fifth of the processors, a frame clock or renderer that fell short is a
// skip that says so.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var began = / warning Input \d+ CAM 4K: sends 3840x2160 at ([\d.]+) fps where the production is 1920x1080 at 30; (\d+) of (\d+) pictures dropped in the last second/;

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "NTSC 30p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var key = kvn.addInput("NDI", JSON.stringify({deviceLabel: "CAM 4K"}));
kvn.patchInput(key, JSON.stringify({title: "CAM 4K"}));
waitFor(function () { var i = input(key); return i.width === 3840 && i.height === 2160 && i.fps > 40; },
        "the camera's signal: " + JSON.stringify([input(key).width, input(key).height, input(key).fps]), 20000);
expectEqual(kvn.exec("Cut", key), "", "the camera on air");
waitFor(function () { return began.test(logText()); }, "the log tells the drops began", 20000);
var said = logText().match(began);
kvn.log(said[0]);
// What the camera sends beyond the show's 30 a second is dropped, and what
// is shown is never all dropped.
var sent = Number(said[1]), share = Number(said[2]) / Number(said[3]);
expectTrue(share >= (1 - 30 / sent) - 0.15 && share < 0.85, "the surplus over 30 a second dropped: " + said[0]);

// The frame clock's and the renderer's own pace over a measured window of 5 s.
var cpus = allowedCpus(), before = cpuTicks(cpus, ""), started = Date.now();
kvn.frameGapsStart();
kvn.renderGapsStart();
kvn.sleep(5000);
var gaps = kvn.frameGapsOwn().split(",").map(Number);
var frames = Number(kvn.renderGaps().split(",")[1]);
var others = otherWorkSince(cpus, before, started);
kvn.log("frame clock " + kvn.frameGapsOwn() + "; " + frames + " frames drawn in 5 s; other work " +
        (others * 100).toFixed(0) + " %");
expectTrue(gaps[0] < 100, "no gap of the frame clock's own over 100 ms: " + gaps[0]);
var starved = (gaps[1] < 140 || frames < 100) && others > 0.2;
if (!starved) {
    expectTrue(gaps[1] >= 140, "the frame clock kept its 30 ticks a second: " + gaps[1] + " in 5 s");
    expectTrue(frames >= 100, "the renderer drew its frames: " + frames + " in 5 s");
}
var camera = input(key);
expectEqual([camera.width, camera.height, camera.error || ""], [3840, 2160, ""], "the state has the camera as it is");
expectTrue(camera.fps > 40 && kvn.fps() > 0, "the state has its rate and the show's: " + camera.fps + ", " + kvn.fps());
expectTrue(kvn.saveOutput("on-air.png"), "the programme saved");
starved ? "SKIP other work took " + (others * 100).toFixed(0) + " % of the processors: " + gaps[1] + " ticks, " +
              frames + " frames in 5 s"
        : "a 4K camera said so";
