// What an operator types into Recording Setup's file name and confirms
// with OK at once (no Tab, no Return) is kept, as a new user tries it: a
// full path into another folder, then a bare file name. The settings file
// (settings.json) is read after each OK; the take then goes to the typed
// place (typed_fields.check.sh judges it with ffprobe).
var work = kvn.readFile("work-folder.txt");
var S = "Recording Setup";
// The settings file may not hold a recording section yet when the script
// starts: the program writes it with the first change.
function saved() {
    try { return JSON.parse(kvn.readFile("data/settings.json")).recording || {}; } catch (e) { return {}; }
}
function savedAs(folder, filename) {
    var r = saved();
    return r.folder === folder && !!r.recorders && r.recorders[0].filename === filename;
}
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    recording: {folder: work + "/default", filenameFormat: "{0}", autoSetup: true,
                recorders: [{enabled: true, format: "MP4", filename: "capture.mp4", size: "640x360",
                             frameRate: "", hwEncoder: false}]}
}));
waitFor(function () { return savedAs(work + "/default", "capture.mp4"); }, "the first settings saved", 5000);
kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#FF0000"}'));

// Types `text` over the file name field showing `shown` once the window is
// active, leaves the focus there, and clicks OK.
function typeThenOk(shown, text) {
    whenActive(S, 'if (!kvn.typeInto("' + S + '", ' + JSON.stringify(shown) + ', ' + JSON.stringify(text) +
               ', "stay")) kvn.log("[later] ERROR no file name field showing ' + shown + '");' +
               'else if (kvn.focusClass("' + S + '").indexOf("QLineEdit") !== 0) kvn.log("[later] ERROR the focus left the field");' +
               'if (!kvn.clickButton("' + S + '", "OK")) kvn.log("[later] ERROR no OK")',
               'kvn.log("[later] ERROR ' + S + ' never became the active window"); kvn.clickButton("' + S + '", "Cancel")');
    kvn.openDialog("recordingSetup");
}

typeThenOk(work + "/default/capture.mp4", work + "/takes/match.mp4");
waitFor(function () { return savedAs(work + "/takes", "match.mp4"); }, "a full path typed and OK", 20000);
typeThenOk(work + "/takes/match.mp4", "rec2.mp4");
waitFor(function () { return savedAs(work + "/takes", "rec2.mp4"); }, "a bare file name typed and OK", 20000);

expectEqual(kvn.exec("StartRecording"), "", "the start");
waitFor(function () { return JSON.parse(kvn.hook("outputs.status")).recording; }, "recording", 5000);
kvn.sleep(1500);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return kvn.hook("outputs.log").indexOf("finished") >= 0; }, "the take finished", 10000);
"typed fields ok";
