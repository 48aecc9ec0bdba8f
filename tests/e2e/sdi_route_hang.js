// The "sdi" route while the DeckLink driver hangs in its enumeration (the
// rig's hang knob, sdi_route_hang.setup.sh): a device answers 404 at once
// and the status document has no devices; curl reads it (sdi_feed.peers.sh).
// env: KVN_DECKLINK_SIM=rig.json
var requests = 0;
function fetch(path) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + path.replace(/\//g, "_") + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    var lines = kvn.readFile("resp-" + n + ".txt").split("\n");
    expectTrue(lines[0].indexOf("curl failed") !== 0, "curl for " + path + ": " + lines.join(" "));
    return {status: Number(lines[0]), seconds: Number(lines[2]), body: JSON.parse(lines.slice(3).join("\n"))};
}
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));
var device = fetch("/device/pid:4660");
expectEqual([device.status, device.body], [404, {error: "DeckLink device not found: pid:4660"}], "the hung card");
expectTrue(device.seconds < 1, "answered at once: " + device.seconds + " s");
var doc = fetch("/").body;
expectEqual([doc.devices, doc.settings.teletextPage], [[], 888], "the status, without devices");
"sdi route hang ok";
