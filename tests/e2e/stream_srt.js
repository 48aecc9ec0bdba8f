// SRT Stream inputs: a listener on port P with latency 120 ms receives the
// relay srt-live-transmit calls it with (peers.sh "srtrelay"), picture and
// sound; a caller with a wrong passphrase to a listener that has another
// one ("srtsecret") reports the connection error, and the passphrase never
// reaches the program's output (stream_srt.check.sh).
// peers: srtrelay srtsecret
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

var peers = JSON.parse(kvn.readFile("peers.json"));
var listener = kvn.addInput("Stream", JSON.stringify({
    streamType: "SRT (Listener)",
    srt: {hostname: "127.0.0.1", port: peers.srtrelay.port, latency: 120}
}));
kvn.exec("Cut", listener);
waitFor(redAtCentre, 10000, "the relay's red at the output centre");
waitFor(function () { return Math.abs(meter(listener) - 0.1) < 0.03; }, 4000, "the tone on the listener's meter");
check(input(listener).error === undefined, "no error on the listener");
kvn.hook("snapshotPng", "srt.png");
kvn.log("expect-pixel srt.png 960,540 #FF0000 12");

var caller = kvn.addInput("Stream", JSON.stringify({
    streamType: "SRT (Caller)",
    srt: {hostname: "127.0.0.1", port: peers.srtsecret.port, latency: 120, passphrase: "wrong-passphrase-9", keyLength: 16}
}));
waitFor(function () { return /^Unable to open: /.test(input(caller).error || ""); }, 10000, "the connection error");
kvn.log("srt: the caller reports " + input(caller).error);
"ok";
