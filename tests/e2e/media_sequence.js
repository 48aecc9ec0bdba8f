// An ImageSequence input of 60 pictures (red = 4 x the frame number) at 30
// frames a second: 2000 ms long; paused, SetPosition 0 shows frame 0 and
// SetPosition 1000 frame 30 (red 120); playing without loop stops on frame
// 59 (red 236) and completes. A Cut plays the input it puts on air, so the
// script pauses it before it judges single frames.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function red() {
    var rgb = kvn.outputPixels("960,540").split(",").map(Number);
    return rgb[1] < 8 && rgb[2] < 8 ? rgb[0] : -1;
}
// Polled every 20 ms: a playing frame is on the Output for only 33 ms. The
// limits only bound a failure: a starved machine opens and seeks slowly.
function waitFor(test, ms, what) {
    for (var start = Date.now(); Date.now() - start <= ms; kvn.sleep(20)) {
        if (test())
            return;
    }
    throw new Error("waited " + ms + " ms for " + what);
}

var work = kvn.readFile("work-folder.txt");
var sequence = kvn.addInput("ImageSequence", JSON.stringify({path: work + "/seq"}));
kvn.exec("Cut", sequence);
waitFor(function () { return input(sequence).duration === 2000; }, 20000, "the sequence's length");
kvn.exec("Pause", sequence);
kvn.exec("SetPosition", sequence, "0");
waitFor(function () { return Math.abs(red() - 0) <= 3; }, 20000, "frame 0");
kvn.exec("SetPosition", sequence, "1000");
waitFor(function () { return Math.abs(red() - 120) <= 3; }, 20000, "frame 30 after SetPosition 1000");
kvn.hook("snapshotPng", "frame30.png");
kvn.log("expect-pixel frame30.png 960,540 #780000 3");

kvn.exec("Play", sequence);
waitFor(function () { return input(sequence).state !== "Running"; }, 20000, "the end of the sequence");
kvn.sleep(200);
check(Math.abs(red() - 236) <= 3, "it stops on frame 59: " + red());
check(input(sequence).state === "Completed", "completed: " + input(sequence).state);
"ok";
