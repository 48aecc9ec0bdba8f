// Stream inputs whose RTSP server never delivers (stream_stall.peers.sh):
// one that answers nothing, one whose description says 2 GB and trickles.
// Each shows its error within 10 s of being added, whatever the protocol's
// own time-outs, and the frame clock goes on meanwhile.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
["silent", "sdp"].forEach(function (server) {
    var started = Date.now();
    var key = kvn.addInput("Stream", JSON.stringify({url: "rtsp://127.0.0.1:" + peers[server] + "/live",
                                                    streamType: "RTSP over TCP"}));
    waitFor(function () { return !!input(key).error; }, server + ": an error", 12000);
    var seconds = (Date.now() - started) / 1000;
    kvn.log(server + ": \"" + input(key).error + "\" after " + seconds.toFixed(1) + " s");
    expectEqual(input(key).error, "Unable to open: the stream did not start within 8 s", server);
    expectTrue(seconds <= 10, server + ": the error after " + seconds.toFixed(1) + " s");
    expectEqual(kvn.exec("RemoveInput", key), "", server + ": removed");
});
"stream stall ok";
