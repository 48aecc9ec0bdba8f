// netns:
// time-limit: 120
// The meeting media layer both ways against aiortc (meeting_media/
// aiortc_peer.py, started by meeting_media.peers.sh) in a network namespace
// of its own: aiortc's offers are answered through the test hook
// "meetings.media", whose receivers take aiortc's red picture and 440 Hz
// tone and whose senders send a picture of one colour and a 1 kHz tone.
// Round 1 is VP8 and Opus (green), round 2 H.264 only (red); in each, the
// sound is muted after 2 s. meeting_media.check.sh judges what aiortc
// decoded, what the program saved of aiortc's media and the statistics.
function media(request) { return kvn.hook("meetings.media", JSON.stringify(request)); }
function file(name) { return "media/" + name; }
function waitFile(name, what) {
    waitFor(function () { return kvn.fileExists(file(name)); }, what + ": " + kvn.readFile("aiortc.log"), 60000);
}

var colours = ["#20C040", "#E02020"];
var report = [];
expectEqual(media({op: "answer", offer: "v=0", send: "#20C040"}).indexOf("the offer was refused: "), 0,
            "a broken offer is refused");
expectEqual(media({op: "answer", offer: "v=0", send: "green"}), "answer needs a colour to send (#RRGGBB)",
            "the colour is checked");
for (var n = 1; n <= 2; ++n) {
    waitFile("offer-" + n + ".json", "aiortc's offer " + n);
    var offer = JSON.parse(kvn.readFile(file("offer-" + n + ".json")));
    var answer = media({op: "answer", offer: offer.sdp, send: colours[n - 1]});
    expectEqual(answer.indexOf("v=0"), 0, "answer " + n + ": " + answer.substring(0, 200));
    kvn.writeFile(file("answer-" + n + ".json"), JSON.stringify({sdp: answer}));
    waitFile("mute-" + n + ".json", "aiortc's two seconds " + n);
    kvn.writeFile(file("stats-" + n + "-a.json"), media({op: "stats"}));
    expectEqual(media({op: "png", path: file("program-" + n + ".png")}), "", "the program's picture of aiortc " + n);
    if (offer.name === "vp8")
        expectEqual(media({op: "wav", path: file("program-" + n + ".wav")}), "", "the program's sound of aiortc");
    expectEqual(media({op: "sending", video: true, audio: false}), "", "sound muted " + n);
    kvn.writeFile(file("muted-" + n + ".json"), "{}");
    waitFile("result-" + n + ".json", "aiortc's result " + n);
    var stats = media({op: "stats"});
    kvn.writeFile(file("stats-" + n + "-b.json"), stats);
    report.push(offer.name + " " + JSON.parse(stats).send.encoder);
    expectEqual(media({op: "close"}), "", "closed " + n);
    kvn.writeFile(file("closed-" + n + ".json"), "{}");
}
waitFile("finished.json", "aiortc to finish");
expectEqual(media({op: "sending", audio: true}), "no answered offer", "closed for good");
"meetings.media answered " + report.join(", ");
