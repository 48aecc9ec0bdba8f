// Paths a preset names, opened from the working folder: a relative path
// climbing into /etc is not followed, a relative clip is found beside the
// preset (not in the working folder), and a Replay input recording into
// /etc (not taken from the vendor's preset), or into a folder no one chose
// in Kavren (our own preset), records into the default session folder; hostile_paths.check.sh finds nothing new in /etc
// and no folder made where our own preset pointed.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var work = kvn.readFile("work-folder.txt");
var recordings = JSON.parse(kvn.settings()).recording.folder;

expectEqual(kvn.exec("OpenPreset", "", work + "/presets/paths.vmix"), "", "the vendor preset");
var inputs = show().inputs;
expectEqual(inputs.length, 3, "three inputs");
expectEqual(inputs[0].source.path || "", "", "the climb into /etc not followed");
expectEqual(inputs[1].source.path, work + "/presets/clip.mp4", "the clip beside the preset");
expectEqual(inputs[2].source.replay.folder, "", "the replay's folder in /etc not taken");
waitFor(function () { return kvn.fileExists(recordings + "/Replay/Clips"); }, 10000, "the default session folder");
expectTrue(!kvn.fileExists("/etc/Clips"), "nothing made in /etc");

// Our own preset, recording into a folder no one chose here.
kvn.patchInput(inputs[2].key, JSON.stringify({source: {replay: {folder: work + "/outside/session"}}}));
expectEqual(kvn.exec("SavePreset", "", work + "/own.kavr"), "", "our own preset saved");
expectEqual(kvn.exec("OpenPreset", "", work + "/own.kavr"), "", "and opened again");
waitFor(function () { return /Instant Replay: the session folder .*outside\/session lies outside/.test(logText()); },
        10000, "the folder no one chose refused");
expectTrue(!kvn.fileExists(work + "/outside"), "the folder not made");
// A relative path given to a function names a file in the working folder,
// and goes on naming it once the show is saved in another folder and opened.
expectEqual(kvn.exec("AddInput", "", "Video|presets/clip.mp4"), "", "a clip by a relative name");
var added = show().inputs[show().inputs.length - 1];
expectEqual(added.source.path, work + "/presets/clip.mp4", "anchored to the working folder");
expectEqual(kvn.exec("SavePreset", "", work + "/presets/elsewhere.kavr"), "", "saved in another folder");
expectEqual(kvn.exec("OpenPreset", "", work + "/presets/elsewhere.kavr"), "", "and opened from there");
var reopened = show().inputs[show().inputs.length - 1];
expectEqual(reopened.source.path, work + "/presets/clip.mp4", "still the clip in the working folder");
waitFor(function () {
    var state = JSON.parse(kvn.state());
    var input = (state.inputs || []).filter(function (i) { return i.key === reopened.key; })[0];
    return input && input.duration > 0;
}, 10000, "the clip opens");
"hostile paths ok";
