// A live HLS playlist (segments made by ffmpeg, peers.sh "hls", served by
// the http peer) plays as a Stream input: its red at the output centre and
// its tone on the meter.
// peers: http hls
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
var stream = kvn.addInput("Stream", JSON.stringify({url: peers.http.url + peers.hls.url}));
kvn.exec("Cut", stream);
// Opening a live playlist probes its segments first, which a loaded two-core
// machine may stretch to many seconds.
waitFor(redAtCentre, 30000, "the playlist's red at the output centre");
waitFor(function () { return Math.abs(meter(stream) - 0.1) < 0.03; }, 15000, "the tone on the meter");
kvn.hook("snapshotPng", "hls.png");
kvn.log("expect-pixel hls.png 960,540 #FF0000 12");
"ok";
