// "Use Hardware Encoder" on a machine the probe found without a hardware
// encoder: Recording Setup shows it unticked and disabled (the stored
// choice kept), and two takes that ask for one say that none is there once
// in the run, not at each start; both files are judged by ffprobe.
function hardware() { return JSON.parse(kvn.hook("outputs.hardwareEncoders", "")); }
waitFor(function () { return hardware().probed; }, "the hardware encoder probe");
var none = hardware().h264 === "" && hardware().hevc === "";
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    recording: {folder: "rec", filenameFormat: "{0}", recorders: [
        {format: "MP4", filename: "take", size: "", frameRate: "", hwEncoder: true}]}
}));
var bars = kvn.addInput("ColourBars", "{}");
expectEqual(kvn.exec("Cut", bars), "", "the bars on air");

var S = "Recording Setup", box = null;
whenWindow(S, 'box = [kvn.widgetProperty(S, "hardwareEncoder", "checked"), kvn.widgetProperty(S, "hardwareEncoder", "enabled")];'
              + ' kvn.clickButton(S, "Cancel")');
kvn.openDialogAsync("recordingSetup");
waitFor(function () { return box !== null; }, "Recording Setup's hardware encoder box");
expectEqual(box, none ? ["false", "false"] : ["true", "true"], "the box where the probe found " + JSON.stringify(hardware()));

var NOTICE = /no hardware h264 encoder available/g;
function notices() { return (kvn.hook("outputs.log").match(NOTICE) || []).length; }
function finished() { return (kvn.hook("outputs.log").match(/ finished: /g) || []).length; }
for (var take = 1; take <= 2; ++take) {
    expectEqual(kvn.exec("StartRecording"), "", "take " + take);
    waitFor(function () {
        return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.frames >= 25; });
    }, 30000, "take " + take + " recording");
    expectEqual(kvn.exec("StopRecording"), "", "the stop of take " + take);
    waitFor(function () { return finished() === take; }, 15000, "take " + take + " finished");
}
expectEqual(notices(), none ? 1 : 0, "the missing hardware encoder said once in the run: " + kvn.hook("outputs.log"));
expectEqual(JSON.parse(kvn.settings()).recording.recorders[0].hwEncoder, true, "the stored choice kept");
kvn.log("expect-media rec/take.mp4 stream:v:0:codec_name=h264");
"hardware notice ok";
