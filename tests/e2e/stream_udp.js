// A Stream input of an MPEG-TS sender on UDP: the sender's red reaches the
// output centre and its tone the input's meter; stopping the sender reports
// the disconnection, restarting it brings the picture back and clears it.
// The sender (peers.sh "udpts") pauses while udpts-pause.png exists and
// resumes once udpts-resume.png does; the script makes both files.
// peers: udpts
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
function meter(key) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = /meterF1="([^"]*)"/.exec(tag);
    return found ? parseFloat(found[1]) : 0;
}
function redAtCentre() {
    var rgb = kvn.outputPixels("960,540").split(",").map(Number);
    return rgb[0] > 230 && rgb[1] < 30 && rgb[2] < 30;
}
function serial(key) {
    return JSON.parse(kvn.sourceStats(key)).serial || 0;
}

var peers = JSON.parse(kvn.readFile("peers.json"));
var began = Date.now();
var stream = kvn.addInput("Stream", JSON.stringify({url: peers.udpts.url}));
kvn.exec("Cut", stream);
waitFor(redAtCentre, 3000, "the sender's red at the output centre");
var shown = Date.now() - began;
kvn.log("stream: red after " + shown + " ms");
check(shown <= 3000, "red within 3 s, after " + shown + " ms");
waitFor(function () { return Math.abs(meter(stream) - 0.1) < 0.03; }, 3000, "the tone on the input's meter");
kvn.hook("snapshotPng", "stream.png");
kvn.log("expect-pixel stream.png 960,540 #FF0000 12");

kvn.hook("snapshotPng", "udpts-pause.png");
var disconnected = "Stream disconnected, reconnecting\u2026";
waitFor(function () { return input(stream).error === disconnected; }, 12000, "the disconnection report");

kvn.hook("snapshotPng", "udpts-resume.png");
var resumed = Date.now();
var before = serial(stream);
waitFor(function () { return input(stream).error === undefined && serial(stream) > before + 10; }, 12000,
        "pictures again and the error cleared");
var back = Date.now() - resumed;
kvn.log("stream: pictures again " + back + " ms after the sender restarted");
check(back < 6000, "the picture came back after " + back + " ms");
check(redAtCentre(), "red again at the output centre");
"ok";
