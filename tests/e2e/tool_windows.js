// The Audio Recorder and SlideShow Settings windows driven like an operator:
// the recorder window opened and closed by function, its rows locked by a
// take started elsewhere, its Stop counter and its errors; the SlideShow
// window of a Photos input of five pictures with its thumbnails (judged on
// the window's picture after the run), choosing a slide, the interval set by
// function, the starting values an effect choice stores, and reopening.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function waitFor(test, ms, what) {
    for (var start = Date.now(); Date.now() - start <= ms; kvn.sleep(20))
        if (test())
            return Date.now() - start;
    throw new Error("waited " + ms + " ms for " + what + " (windows: " + kvn.windows() + ")");
}
function count(text, part) {
    return text.split(part).length - 1;
}
function openWindows(title) {
    return kvn.windows().split("|").filter(function (t) { return t === title; }).length;
}
var work = kvn.readFile("work-folder.txt");

// --- Audio Recorder
var recorder = "Audio Recorder";
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    tracks: [{name: "Prog", source: "Master", inputs: [], enabled: true}], folder: work + "/takes"}}}));
expectEqual(kvn.exec("AudioRecorderShowHide"), "", "show");
waitFor(function () { return openWindows(recorder) === 1; }, 2000, "the recorder window");
check(kvn.dumpWidgets(recorder).indexOf("'●  Record'") >= 0, "the idle record button: " + kvn.dumpWidgets(recorder));
expectEqual(kvn.exec("StartAudioRecording"), "", "a take started by function");
var locked = waitFor(function () { return kvn.dumpWidgets(recorder).indexOf("'■  Stop  00:00:0") >= 0; }, 2000,
                     "the Stop counter");
// Within two of the window's half-second refreshes: each poll reads the
// whole widget tree, which an unoptimised build on a loaded machine makes slow.
check(locked <= 1000, "the window followed the take after " + locked + " ms");
check(!kvn.click(recorder, "Add Track"), "Add Track locked during the take");
check(!kvn.click(recorder, "✕"), "the remove buttons locked during the take");
check(kvn.widgetTexts(recorder).indexOf(" - Prog.wav") >= 0, "the file being recorded: " + kvn.widgetTexts(recorder));
check(kvn.click(recorder, "Stop"), "the Stop button");
waitFor(function () { return kvn.widgetTexts(recorder).indexOf("Saved in " + work + "/takes") >= 0; }, 2000,
        "the saved note");
check(kvn.click(recorder, "Add Track"), "Add Track after the take");
var stored = JSON.parse(kvn.settings()).ext.audioRecorder.tracks;
expectEqual(stored.length, 2, "tracks after Add Track");
expectEqual(stored[1].name, "Track 2", "the new track's name");
// A take of a track without inputs: the error in the window, rows editable.
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {tracks: [{name: "", source: "Inputs", inputs: []}]}}}));
expectEqual(kvn.exec("AudioRecorderShowHide"), "", "hide");
waitFor(function () { return openWindows(recorder) === 0; }, 2000, "the recorder window to close");
expectEqual(kvn.exec("AudioRecorderShowHide"), "", "show again");
waitFor(function () { return openWindows(recorder) === 1; }, 2000, "the recorder window again");
check(kvn.click(recorder, "Record"), "Record");
check(kvn.widgetTexts(recorder).indexOf("Error: No track to record: tick inputs for a track (Audio Recorder)") >= 0,
      "the error: " + kvn.widgetTexts(recorder));
expectEqual(kvn.exec("AudioRecorderShowHide"), "", "hide again");

// --- SlideShow Settings
var photos = kvn.addInput("Photos", JSON.stringify({path: work + "/photos"}));
kvn.exec("PreviewInput", photos);
kvn.openDialog("slideShowSettings");
function photosInput() {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === photos; })[0];
}
var title = "SlideShow Settings - " + photosInput().title;
waitFor(function () { return openWindows(title) === 1; }, 2000, "the SlideShow window " + title);
// The folder is listed beside the GUI thread.
waitFor(function () { return kvn.listItems(title).replace("*", "") === "p1.png|p2.png|p3.png|p4.png|p5.png"; }, 5000,
        "the thumbnails' names");
var list = kvn.widgetRect(title, "QListWidget").split(",").map(Number);
// Icons of 144 x 81 at the top of cells of 164 x 112, as many cells a row as
// fit; the first one is selected (tinted), the third unreadable (black).
var perRow = Math.floor((list[2] - 2) / 164);
function cell(i) {
    return [list[0] + 1 + 164 * (i % perRow) + 82, list[1] + 1 + 112 * Math.floor(i / perRow) + 44];
}
var colours = [null, "#00FF00", "#000000", "#FFFF00", "#FFFFFF"];
// The thumbnails are read by a pool of two readers (slow under load): the
// window is saved once it paints them.
eventually(function () {
    var got = kvn.windowPixels(title, [1, 2, 3, 4].map(function (i) { return cell(i).join(","); }).join(";")).split(";");
    [1, 2, 3, 4].forEach(function (i, k) {
        check(nearHex(got[k].split(",").map(Number), colours[i].substring(1), 24), "thumbnail " + (i + 1) + ": " + got[k]);
    });
});
check(kvn.snapshotWindow(title, "slides.png"), "the window's picture");
for (var i = 1; i < 5; ++i)
    kvn.log("expect-pixel slides.png " + cell(i).join(",") + " " + colours[i] + " 24");

// Choosing the third thumbnail selects slide 3.
var pos = cell(2);
kvn.mouse(title, pos[0], pos[1], "click");
waitFor(function () { return photosInput().selectedIndex === 2; }, 2000, "slide 3 selected");
// An interval set by function outside the list.
expectEqual(kvn.exec("SetPictureTransition", photos, "12"), "", "a 12 s interval");
waitFor(function () { return kvn.widgetProperty(title, "interval", "currentText") === "12 seconds"; }, 2000,
        "12 seconds shown");
// An effect chosen while the duration shows 300.
expectEqual(kvn.exec("SetPictureEffectDuration", photos, "300"), "", "the duration by function");
waitFor(function () { return kvn.widgetProperty(title, "duration", "value") === "300"; }, 2000, "300 ms shown");
check(kvn.pickCombo(title, 1, 8), "the effect combo");
var slides = JSON.parse(kvn.settings()).options.photosSlides;
expectEqual(JSON.stringify(slides), JSON.stringify({effect: "Wipe", effectMs: 300}), "photosSlides");
// Reopening raises the one window.
kvn.openDialog("slideShowSettings");
kvn.sleep(100);
expectEqual(openWindows(title), 1, "windows after reopening");
// The input removed: its window closes.
kvn.exec("RemoveInput", photos);
waitFor(function () { return openWindows(title) === 0; }, 3000, "the window of a removed input to close");
"tool windows ok";
