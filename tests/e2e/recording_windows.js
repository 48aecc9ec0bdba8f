// The recording windows as an operator uses them: the bottom bar's gear
// opens Recording Setup (and Record does, without automatic setup), whose
// OK writes the recording section (Recording 1 from MP4 to AVI renames its
// file) and whose Cancel and close button write nothing; the recording then
// started is an AVI. External 4 started from the External Output window
// sends MPEG-TS over UDP, which ffprobe reads (recording_windows.peers.sh).
// recording_windows.check.sh judges the file, settings.json (jq) and the
// window grabs (tesseract).
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log"));
}
function savedSettings() { return kvn.readFile("data/settings.json"); }
function recorders() { return JSON.parse(kvn.settings()).recording.recorders; }

var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    recording: {folder: work + "/rec", filenameFormat: "{0}", autoSetup: true,
                recorders: [{enabled: true, format: "MP4", filename: "clip.part.mp4", size: "640x360",
                             frameRate: "", hwEncoder: false}]}
}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
waitFor(function () { return savedSettings().indexOf("clip.part.mp4") >= 0; }, 5000, "the settings saved");

// Runs `step` in the Recording Setup window once it is up (it is modal:
// the call that opens it returns when it closes).
function inSetup(step) {
    kvn.when('kvn.windows().split("|").indexOf("Recording Setup") >= 0', step, "", 10000);
}

// --- Recording Setup: OK writes the section ---
inSetup('if (!kvn.snapshotWindow("Recording Setup", "setup-mp4.png")) throw new Error("no Recording Setup");'
    + 'if (!kvn.click("Recording Setup", "AVI")) throw new Error("no AVI button");'
    + 'kvn.sleep(200); kvn.snapshotWindow("Recording Setup", "setup-avi.png");'
    + 'if (!kvn.clickButton("Recording Setup", "OK")) throw new Error("no OK")');
expectEqual(kvn.clickTip("", "Configure Recording"), true, "the bottom bar's gear");
expectEqual(recorders()[0].format, "AVI", "the format after OK");
expectEqual(recorders()[0].filename, "clip.part.avi", "the file name after OK");
expectEqual(recorders().length, 2, "both recorders written");
waitFor(function () { return savedSettings().indexOf("clip.part.avi") >= 0; }, 5000, "settings.json written");

// --- Cancel and the close button write nothing ---
var before = savedSettings();
inSetup('kvn.click("Recording Setup", "WMV"); kvn.sleep(100); kvn.clickButton("Recording Setup", "Cancel")');
kvn.openDialog("recording");
inSetup('kvn.click("Recording Setup", "FFMPEG"); kvn.sleep(100); kvn.closeWindows()');
kvn.openDialog("recordingSetup");
kvn.sleep(900);
expectEqual(recorders()[0].format, "AVI", "the format after Cancel and close");
expectEqual(savedSettings(), before, "settings.json after Cancel and close");

// --- Without automatic setup, Record asks for the setup first; Cancel starts nothing ---
kvn.updateSettings(JSON.stringify({recording: {autoSetup: false}}));
inSetup('kvn.clickButton("Recording Setup", "Cancel")');
expectEqual(kvn.clickTip("", "Start or stop Recording"), true, "the Record button");
kvn.sleep(300);
expectEqual(JSON.parse(kvn.hook("outputs.status")).recording, false, "nothing recorded after Cancel");
kvn.updateSettings(JSON.stringify({recording: {autoSetup: true}}));

// --- The AVI recording ---
expectEqual(kvn.exec("StartRecording"), "", "the start");
waitFor(function () { return JSON.parse(kvn.hook("outputs.status")).recording; }, 5000, "recording");
kvn.sleep(2000);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return kvn.hook("outputs.log").indexOf("finished") >= 0; }, 10000, "the file finished");
kvn.log("expect-media rec/clip.part.avi format:format_name=avi");
kvn.log("expect-media rec/clip.part.avi format:duration~2.0±0.6");

// --- External Output: External 4 over UDP ---
var slots = JSON.parse(kvn.settings()).external.outputs;
for (var i = 0; i < slots.length; ++i)
    slots[i].videoStreaming = false;
slots[3].udp = true;
slots[3].useStreaming = true;
slots[3].size = "640x360";
kvn.updateSettings(JSON.stringify({external: {outputs: slots}}));
kvn.openDialog("externalInfo");
kvn.openDialog("externalInfo");
expectEqual(kvn.windows().split("|").filter(function (t) { return t === "External Output"; }).length, 1,
            "one External Output window");
expectEqual(kvn.widgetTexts("External Output").indexOf("Stopped") >= 0, true, "stopped at first");
expectEqual(kvn.clickButton("External Output", "Start"), true, "the Start button");
waitFor(function () { return kvn.widgetTexts("External Output").indexOf("Running") >= 0; }, 5000, "Running");
waitFor(function () { return kvn.widgetTexts("External Output").indexOf("udp://127.0.0.1:5003") >= 0; }, 5000,
        "the UDP session in the window");
waitFor(function () { return kvn.fileExists("probe.json") && kvn.readFile("probe.json").indexOf("codec_name") >= 0; },
        20000, "ffprobe reads the feed");
kvn.snapshotWindow("External Output", "external.png");
expectEqual(kvn.clickButton("External Output", "Stop"), true, "the Stop button");
waitFor(function () { return kvn.widgetTexts("External Output").indexOf("Stopped") >= 0; }, 5000, "Stopped again");
"recording_windows ok";
