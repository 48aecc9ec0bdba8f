// env: KVN_RTC_NO_RR=1
// time-limit: 60
// meeting_rtp.js's lossy VP8 stream with receiver reports switched off:
// the program sends NACKs and no receiver report (meeting_rtp.check.sh).
function media(request) { return kvn.hook("meetings.media", JSON.stringify(request)); }

var port = JSON.parse(kvn.readFile("test-peers.json")).rtp.port;
expectEqual(media({op: "listen", port: port, payloads: {"96": "vp8"}}), "", "listening on " + port);
kvn.writeFile("rtp/go", "1");
waitFor(function () { return kvn.fileExists("rtp/done"); }, "the sender to finish: " + kvn.readFile("proxy.log"), 30000);
var last = JSON.parse(media({op: "stats"}));
kvn.writeFile("rtp/stats-2.json", JSON.stringify(last));
expectEqual(media({op: "close"}), "", "closed");
"meetings.media without receiver reports: " + JSON.stringify(last.video.map(function (v) { return v.nacked; }));
