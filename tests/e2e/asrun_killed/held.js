// Started by asrun_killed.sh, which kills the program 8 s after "held": the
// T-bar is left half way (its transition runs for as long as it stands
// there), then a marker, an overlay and a take come.
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180", frameRate: "PAL 25p"},
    recording: {folder: "rec", filenameFormat: "{0}",
                recorders: [{format: "MP4", filename: "take", size: "", frameRate: "", hwEncoder: false}]}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var steps = [kvn.exec("Cut", red), kvn.exec("PreviewInput", blue)];
kvn.sleep(500);
steps.push(kvn.exec("SetFader", "", "128"));
kvn.sleep(500);
steps.push(kvn.exec("AddMarker", "", "held"), kvn.exec("OverlayInput1In", blue), kvn.exec("StartRecording"));
kvn.log(steps.every(function (s) { return s === ""; }) ? "held" : "not held: " +
        JSON.stringify(steps));
"held";
