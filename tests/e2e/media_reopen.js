// Clips whose files are missing: each card says "Unable to open", where it
// looked and what to do, shows Play (it plays nothing), and on air the
// Output monitor's alert names the input; the file is tried again only when
// asked. Once it is back (media_reopen.peers.sh moves it in), Play opens one
// clip, Restart another and the card's Play / Pause the third: their colour
// on the Output, the card's error and the alert gone.
var clips = [{file: "red.mp4", colour: "#FF0000", run: "Play"},
             {file: "blue.mp4", colour: "#0000FF", run: "Restart"},
             {file: "green.mp4", colour: "#00FF00", run: "PlayPause"}];
var work = kvn.readFile("work-folder.txt");
clips.forEach(function (clip) {
    var key = kvn.addInput("Video", JSON.stringify({path: work + "/" + clip.file}));
    var number = input(key).number;
    waitFor(function () { return /^Unable to open: /.test(input(key).error || ""); },
            clip.file + ": the card says it cannot be opened: " + input(key).error, 10000);
    expectEqual(input(key).error, "Unable to open: no file at " + work + "/" + clip.file +
                ". Put it back and press Play, or choose another file in Input Settings", clip.file + ": the card's text");
    expectEqual(kvn.exec("CutDirect", key), "", clip.file + " on air");
    waitFor(function () { return kvn.alert() === "INPUT " + number + ": UNABLE TO OPEN"; },
            clip.file + ": the alert names the input: " + kvn.alert(), 5000);
    expectOutput(clip.file + " missing: black on air", [[320, 180, "#000000", 16]]);
    // On air it tried again and failed again: paused, so its card shows Play.
    waitFor(function () { return input(key).state === "Paused"; }, clip.file + " paused: " + input(key).state, 5000);

    kvn.writeFile("put-back-" + clip.file, "");
    waitFor(function () { return kvn.fileExists(clip.file); }, clip.file + " back", 10000);
    // Nothing opens it by itself: the card still says why it shows nothing.
    kvn.renderGapsStart();
    waitForFrames(10, clip.file + " back, not asked");
    expectTrue(/^Unable to open: /.test(input(key).error || ""), clip.file + " not tried unasked: " + input(key).error);

    expectEqual(kvn.exec(clip.run, key), "", clip.run + " " + clip.file);
    expectOutput(clip.file + " plays after " + clip.run, [[320, 180, clip.colour, 24], [960, 540, clip.colour, 24]]);
    waitFor(function () { return !input(key).error; }, clip.file + ": the card's error gone: " + input(key).error, 5000);
    waitFor(function () { return kvn.alert() === ""; }, clip.file + ": the alert gone: " + kvn.alert(), 5000);
});
"missing clips put back play after Play and Restart";
