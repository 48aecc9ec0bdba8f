// time-limit: 60
// The meeting media layer's video receivers against FFmpeg's RTP muxer:
// VP8, H.264 (packetization mode 1) and VP9 testsrc2 streams at 15/s come
// through a proxy that drops 5 %, reorders and duplicates for 1.8 s, then
// passes them clean (meeting_rtp/proxy.py, started by meeting_rtp.peers.sh)
// to the test hook "meetings.media", which gives each SSRC a receiver.
// meeting_rtp.check.sh judges the saved pictures (the stream's last ones:
// it recovered), the statistics and the program's RTCP on the proxy's
// capture.
function media(request) { return kvn.hook("meetings.media", JSON.stringify(request)); }
function stats() { return JSON.parse(media({op: "stats"})); }

var port = JSON.parse(kvn.readFile("test-peers.json")).rtp.port;
expectEqual(media({op: "listen", port: port, payloads: {"96": "vp8", "102": "h264", "98": "vp9"}, rtx: {"97": 96}}), "",
            "listening on " + port);
expectEqual(media({op: "listen", port: 0, payloads: {"96": "vp8"}}), "listen needs a port from 1 to 65535", "port 0");
expectEqual(media({op: "listen", port: port, payloads: {"96": "vp8"}}), "", "listening again on the same port");
expectEqual(media({op: "listen", port: port, payloads: {"96": "vp8", "102": "h264", "98": "vp9"}, rtx: {"97": 96}}), "",
            "and with every codec");
kvn.writeFile("rtp/go", "1");
waitFor(function () {
    var video = stats().video;
    return video.length === 3 && video.every(function (v) { return v.shown > 0; });
}, "three streams shown: " + kvn.readFile("proxy.log"), 30000);
kvn.writeFile("rtp/stats-1.json", JSON.stringify(stats()));
waitFor(function () { return kvn.fileExists("rtp/done"); }, "the senders to finish: " + kvn.readFile("proxy.log"), 30000);
var last = stats();
kvn.writeFile("rtp/stats-2.json", JSON.stringify(last));
last.video.forEach(function (v) {
    expectEqual(media({op: "png", path: "rtp/png-" + v.ssrc + ".png", ssrc: v.ssrc}), "", "the picture of " + v.codec);
});
expectEqual(media({op: "close"}), "", "closed");
expectEqual(media({op: "png", path: "rtp/none.png"}), "nothing is listening", "closed for good");
"meetings.media received " + last.video.map(function (v) { return v.codec + " " + v.shown; }).join(", ");
