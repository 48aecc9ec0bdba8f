// Pictures decoded within one budget (picture_budget.setup.sh makes
// them): an animated GIF of 6.9 KB, 300 frames on a 2000x2000 canvas,
// plays on air through its whole loop at a peak within 300 MB over the
// program and is given back by RemoveInput (within 100 MB of where it
// began); a PNG of 249 KB naming 16000x16000 is refused with the reason on
// its input, as an Image input and as a Video input, within 300 MB; an
// animation too large to hold whole, decoded
// as it plays, shows its frames in order on air and starts again after
// its last (white, after green, and followed by red).
// time-limit: 240
var work = kvn.readFile("work-folder.txt");
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function inputOf(key) { return show().inputs.filter(function (i) { return i.key === key; })[0]; }
// What one step took at most over the program, and where it ended.
function measured(what, act) {
    kvn.sleep(500);
    var before = memoryMb("VmRSS");
    kvn.hook("resetPeakMemory", "");
    var outcome = act();
    var peak = memoryMb("VmHWM") - before;
    kvn.log(what + ": a peak of " + peak.toFixed(0) + " MB over " + before.toFixed(0) + " MB");
    expectTrue(peak <= 300, what + ": a peak of " + peak.toFixed(0) + " MB, at most 300");
    return {before: before, outcome: outcome};
}

var gif;
var played = measured("the 300 frames", function () {
    gif = kvn.addInput("Image", JSON.stringify({path: work + "/many.gif"}));
    waitFor(function () { return inputOf(gif).width === 2000 || inputOf(gif).error; }, "the GIF's size", 20000);
    expectEqual(inputOf(gif).error, undefined, "the GIF loads");
    expectEqual(kvn.exec("Cut", gif), "", "the GIF on air");
    // The first frame, the 299 after it and the first again: the whole loop.
    waitFor(function () { return sourcePictures(gif) >= 310; }, "the GIF's whole loop on air", 60000);
    return sourcePictures(gif);
});
kvn.log("frames of the GIF shown: " + played.outcome);
expectEqual(kvn.exec("RemoveInput", gif), "", "the GIF's input goes");
var given = waitFor(function () { return memoryMb("VmRSS") - played.before <= 100; },
                    "memory within 100 MB of where it began after RemoveInput", 20000);
kvn.log("after RemoveInput: " + memoryMb("VmRSS").toFixed(0) + " MB within " + given + " ms, " +
        played.before.toFixed(0) + " MB before the GIF");

var refusal = "Unable to load image: the picture is 16000x16000 (977 MB decoded); " +
              "Kavren decodes at most 256 MB of a picture";
measured("the PNG naming 16000x16000, as a still and as a video", function () {
    var png = kvn.addInput("Image", JSON.stringify({path: work + "/wide.png"}));
    waitFor(function () { return inputOf(png).error; }, "the PNG's refusal", 20000);
    expectEqual(inputOf(png).error, refusal, "the refusal on the input");
    expectEqual(sourcePictures(png), 0, "no picture");
    // The same file through the media reader's decoder.
    var video = kvn.addInput("Video", JSON.stringify({path: work + "/wide.png"}));
    waitFor(function () { return inputOf(video).error; }, "the Video input's refusal", 20000);
    expectEqual(inputOf(video).error, refusal.replace("Unable to load image", "Unable to open"), "as a Video input");
});

// Red, green and blue in turn for 9 frames, then white: each colour on air
// is the one after the colour before, and white comes round twice.
var cycle = kvn.addInput("Image", JSON.stringify({path: work + "/cycle.gif"}));
waitFor(function () { return inputOf(cycle).width === 1920; }, "the cycle's size", 20000);
expectEqual(kvn.exec("Cut", cycle), "", "the cycle on air");
var names = {"FF0000": "red", "00FF00": "green", "0000FF": "blue", "FFFFFF": "white"};
function colourOnAir() {
    var got = kvn.viewPixels("output", "960,540").split(",").map(Number);
    for (var hex in names)
        if (nearHex(got, hex, 24))
            return names[hex];
    return "other";
}
var after = {red: ["green"], green: ["blue"], blue: ["red", "white"], white: ["red"]};
var seen = [], whites = 0, frames = 0;
waitFor(function () {
    var now = colourOnAir();
    if (now === "other" || now === seen[seen.length - 1])
        return false;
    if (seen.length > 0)
        expectTrue(after[seen[seen.length - 1]].indexOf(now) >= 0, "after " + seen[seen.length - 1] + " came " + now +
                   " (" + seen.slice(-30).join(" ") + ")");
    seen.push(now);
    ++frames;
    whites += now === "white" ? 1 : 0;
    return whites >= 2 && seen[seen.length - 1] === "red";
}, "two loops of the cycle on air", 60000);
kvn.log("colours on air: " + seen.join(" "));
expectTrue(frames >= 11, "a whole loop and more: " + frames + " frames");
"ok";
