// The Replay functions over the TCP API answer as over HTTP: without a
// Replay input "ReplayMarkIn" and "ReplayCutToOutput" fail with "No Instant
// Replay input"; with one, "ReplayCutToOutput" is not found and
// "ReplaySelectEvents3" completes. replay_tcp.peers.sh asks nc and curl;
// replay_tcp.check.sh compares their answers.
var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port,
                                         tcpEnabled: true, tcpPort: peers.tcp, tcpLanOnly: true}}));
var requests = 0;
function ask(name) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + name + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "nc and curl for " + name);
}
ask("ReplayMarkIn");
ask("ReplayCutToOutput");
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {cameras: ["Output"], recording: false, live: false,
                                                             folder: "session"}}));
ask("ReplayCutToOutput");
ask("ReplaySelectEvents3");
expectEqual(input(replay).source.replay.selectedList, 2, "the HTTP and TCP calls showed list 3");
"ok";
