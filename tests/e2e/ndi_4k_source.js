// An NDI camera on the stand-in runtime (ndi_4k_source.peers.sh's "CAM 4K")
// that sends 3840x2160 at 60 pictures a second, on air in a 1920x1080 show
// at 30 frames a second. The camera's pictures beyond what the show draws
// are dropped and the program says so: the state has the camera's size
// beside the show's, the log names what the camera sends, what the show is
// and how many of the pictures that came were dropped (some, never all:
// each tick shows one), and the input's error stays clear (the camera
// works; its surplus drops by design). The renderer goes on drawing frames
// and the frame clock's own gaps stay short (counted frames and the GUI
// thread's own time, never a rate a loaded machine changes: ticks and
// pictures a second are the benchmarks' to judge). ndi_4k_source.check.sh
// judges the programme saved meanwhile against the bars.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var began = / warning Input \d+ CAM 4K: sends 3840x2160 at ([\d.]+) fps where the production is 1920x1080 at 30; (\d+) of (\d+) pictures dropped in the last second/;

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "NTSC 30p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var key = kvn.addInput("NDI", JSON.stringify({deviceLabel: "CAM 4K"}));
kvn.patchInput(key, JSON.stringify({title: "CAM 4K"}));
waitFor(function () { var i = input(key); return i.width === 3840 && i.height === 2160 && i.fps > 0; },
        "the camera's signal: " + JSON.stringify([input(key).width, input(key).height, input(key).fps]), 20000);
expectEqual(kvn.exec("Cut", key), "", "the camera on air");
waitFor(function () { return began.test(logText()); }, "the log tells the drops began", 20000);
var said = logText().match(began);
kvn.log(said[0]);
// Of the pictures that came since the last look, some were dropped and
// never all of them.
var dropped = Number(said[2]), came = Number(said[3]);
expectTrue(dropped > 0 && dropped < came, "some of the pictures dropped, not all: " + said[0]);

// The renderer draws while the camera is on air, at whatever pace the
// machine allows; the frame clock's own gaps (less its waits for a
// processor) stay short.
kvn.frameGapsStart();
kvn.renderGapsStart();
waitForFrames(100, "frames drawn with the 4K camera on air");
var gaps = kvn.frameGapsOwn().split(",").map(Number);
kvn.log("frame clock " + kvn.frameGapsOwn() + "; " + kvn.renderGaps());
expectTrue(gaps[0] < 100, "no gap of the frame clock's own over 100 ms: " + gaps[0]);
var camera = input(key);
expectEqual([camera.width, camera.height, camera.error || ""], [3840, 2160, ""], "the state has the camera as it is");
expectTrue(camera.fps > 0 && kvn.fps() > 0, "the state has its rate and the show's: " + camera.fps + ", " + kvn.fps());
expectTrue(kvn.saveOutput("on-air.png"), "the programme saved");
"a 4K camera said so";
