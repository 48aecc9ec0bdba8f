// Media files played by the program: a Video input of a generated clip
// (5 s of red with a 1 kHz tone at -20 dBFS, then 5 s of green and silence)
// reports its signal, goes on air, seeks, loops, changes rate and pauses;
// sound files, one whose sound changes on the way and a file with two
// sound tracks play; bad files say why.
// Pictures of the output are saved and judged by the runner (expect-pixel),
// the clip's length by ffprobe (expect-media); meters come from the XML state.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function expectEqual(actual, expected, what) {
    check(actual === expected, what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}
function expectNear(actual, expected, tolerance, what) {
    check(Math.abs(actual - expected) <= tolerance, what + ": expected " + expected + " ± " + tolerance + ", got " + actual);
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
// The input's first meter in the XML state.
function meter(key) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    check(at >= 0, "the XML state lists " + key);
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = /meterF1="([^"]*)"/.exec(tag);
    check(found !== null, "the input has a meter");
    return parseFloat(found[1]);
}
// Saved once the program's own read-back of the Output shows the colour.
function saveOutput(png, colour, what) {
    waitFor(function () { return outputIs([[960, 540, colour, 8]]); }, png + "'s " + colour, 20000);
    expectEqual(kvn.hook("snapshotPng", png), "ok", "saving " + png);
    kvn.log("expect-pixel " + png + " 960,540 " + colour + " 8");
}

var media = "../../../test-media/";
if (!kvn.fileExists(media + "red_green.mp4")) {
    "SKIP the generated media files are missing";
} else {
    // The clip and what it reports.
    var clip = kvn.addInput("Video", JSON.stringify({path: media + "red_green.mp4"}));
    waitFor(function () { return input(clip).width === 1280; }, 5000, "the clip's report");
    var v = input(clip);
    expectEqual(v.height, 720, "height");
    expectEqual(v.fps, 25, "frame rate");
    expectEqual(v.error, undefined, "error");
    kvn.log("expect-media " + media + "red_green.mp4 format:duration~" + (v.duration / 1000).toFixed(3) + "±0.04");
    kvn.log("expect-media " + media + "red_green.mp4 stream:0:width=" + v.width);

    // On air: red and the tone.
    expectEqual(kvn.exec("Cut", clip), "", "Cut");
    expectEqual(kvn.exec("Play", clip), "", "Play");
    saveOutput("red.png", "#FF0000");
    eventually(function () { expectNear(meter(clip), 0.1, 0.025, "the tone's meter"); });

    // A seek into the second half: green and silence.
    kvn.exec("SetPosition", clip, "6000");
    saveOutput("green.png", "#008000");
    eventually(function () {
        check(meter(clip) < 0.005, "silence after the seek, got " + meter(clip));
        check(input(clip).position >= 6000, "the position runs on from the seek");
    });

    // Looping: past the end it starts again, red.
    kvn.exec("LoopOn", clip);
    kvn.exec("SetPosition", clip, "9400");
    waitFor(function () { var p = input(clip).position; return p > 200 && p < 4000; }, 4000, "the loop");
    saveOutput("looped.png", "#FF0000");
    kvn.exec("LoopOff", clip);

    // Twice the rate: the position runs twice as fast and no sound is written.
    kvn.exec("SetPosition", clip, "500");
    kvn.sleep(500);
    kvn.exec("SetRate", clip, "2");
    // The decoder needs a moment to run at twice the rate (longer on a loaded
    // or unoptimised build): the window is judged once it does.
    kvn.sleep(1200);
    var from = input(clip).position;
    var began = Date.now();
    kvn.sleep(1000);
    var elapsed = Date.now() - began;
    expectNear(input(clip).position - from, 2 * elapsed, 250, "the position at rate 2 after " + elapsed + " ms");
    check(meter(clip) < 0.005, "no sound at rate 2, got " + meter(clip));
    kvn.exec("SetRate", clip, "1");

    // Pause holds the picture and the position.
    kvn.exec("SetPosition", clip, "4700");
    kvn.sleep(100);
    kvn.exec("Pause", clip);
    // Held once paused and a few frames on (the position is published at most every 66 ms).
    waitFor(function () { return input(clip).state === "Paused"; }, "the pause", 20000);
    kvn.renderGapsStart();
    waitForFrames(5, "frames after the pause");
    var held = input(clip).position;
    saveOutput("paused1.png", "#FF0000");
    kvn.sleep(1200);
    expectEqual(input(clip).position, held, "the paused position");
    saveOutput("paused2.png", "#FF0000");
    expectEqual(input(clip).state, "Paused", "the state");

    // Sound files play the tone.
    ["tone.wav", "tone.mp3", "cover.mp3"].forEach(function (file) {
        var key = kvn.addInput("AudioFile", JSON.stringify({path: media + file}));
        waitFor(function () { return input(key).duration > 9000; }, 5000, file + "'s report");
        kvn.exec("Play", key);
        eventually(function () { expectNear(meter(key), 0.1, 0.025, file + "'s meter"); });
        kvn.exec("Pause", key);
    });
    // Sound that changes on the way (stereo at 48 kHz, then mono at 44.1 kHz)
    // plays on into its second part, looped.
    var changes = kvn.addInput("AudioFile", JSON.stringify({path: media + "sound_changes.ts"}));
    waitFor(function () { return input(changes).duration > 1500; }, 5000, "the changing file's report");
    kvn.exec("LoopOn", changes);
    kvn.exec("Play", changes);
    waitFor(function () { var p = input(changes).position; return p > 1300 && p < 1900 && meter(changes) > 0.04; },
            8000, "the mono part heard");
    kvn.exec("Pause", changes);
    // Cover art is no picture: a Video input of it has no video size.
    var cover = kvn.addInput("Video", JSON.stringify({path: media + "cover.mp3"}));
    waitFor(function () { return input(cover).duration > 9000; }, 5000, "the cover-art file's report");
    expectEqual(input(cover).hasAudio, true, "the cover-art file has sound");

    // Two sound tracks become one input of 8 channels.
    var tracks = kvn.addInput("AudioFile", JSON.stringify({path: media + "tracks.mkv"}));
    waitFor(function () { return input(tracks).audioSourceChannels === 8; }, 5000, "8 channels");

    // Bad files say why.
    var text = kvn.addInput("Video", JSON.stringify({path: media + "text.mp4"}));
    waitFor(function () { return input(text).error !== undefined; }, 5000, "the text file's error");
    check(input(text).error.indexOf("Unable to open: ") === 0, "the text file's error: " + input(text).error);
    var none = kvn.addInput("Video", JSON.stringify({path: media + "subtitles_only.mkv"}));
    waitFor(function () { return input(none).error !== undefined; }, 5000, "the subtitles' error");
    expectEqual(input(none).error, "No playable audio or video stream", "the subtitles' error");
    "media files ok";
}
