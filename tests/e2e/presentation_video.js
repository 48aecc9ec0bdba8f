// A deck whose slide holds an embedded video (ffmpeg's test pattern with a
// tone) in the middle half of the slide: two saved pictures a moment apart
// differ inside the video's rectangle and match outside it
// (presentation_video.check.sh), and the input's meter moves with the tone.
// env: PATH=bin:/usr/bin:/bin
var work = kvn.readFile("work-folder.txt");
function centre() { return kvn.outputPixels("200,100").split(",").map(Number); }
function meter(key) {
    var xml = kvn.hook("stateXml");
    var at = xml.indexOf('key="' + key + '"');
    var tag = xml.substring(xml.lastIndexOf("<input", at), xml.indexOf(">", at));
    var found = /meterF1="([^"]*)"/.exec(tag);
    return found ? Number(found[1]) : -1;
}

var deck = kvn.addInput("PowerPoint", JSON.stringify({path: work + "/decks/video.pptx"}));
kvn.exec("Cut", deck);
waitFor(function () {
    var rgb = centre();
    return Math.abs(rgb[0] - 128) <= 8 && Math.abs(rgb[1] - 128) <= 8 && Math.abs(rgb[2] - 128) <= 8;
}, "the grey slide", 15000);
waitFor(function () { return input(deck).hasAudio === true; }, "the deck's sound, for its video", 5000);
waitFor(function () { return meter(deck) > 0.02; }, "the video's tone on the input's meter", 10000);
kvn.log("presentation meter: " + meter(deck));
// The second picture once the video's rectangle shows another frame.
var inside = [];
for (var y = 300; y < 800; y += 50)
    for (var x = 500; x < 1430; x += 50)
        inside.push(x + "," + y);
var atA = kvn.outputPixels(inside.join(";"));
expectTrue(kvn.saveOutput("video-a.png"), "saveOutput a");
waitFor(function () { return kvn.outputPixels(inside.join(";")) !== atA; }, "the video's next picture", 20000);
expectTrue(kvn.saveOutput("video-b.png"), "saveOutput b");
"ok";
