// The SDI data store end to end through the "sdi" route, read by curl
// (sdi_feed.peers.sh): "sdiFeed" plays a running timecode into an input's
// record, which /sdi/input/<key> shows advancing at 25 frames a second
// and stopping when the feed ends; the hook's answers for bad arguments;
// the DeckLink device route of the simulated rig (sdi_feed.setup.sh) and
// its 404; the status document with the settings of settings.json and
// after settings changes; a deleted input's record gone.
// env: KVN_DECKLINK_SIM=rig.json
var requests = 0;
// One GET of /sdi<path> by curl: {status, at (ms), seconds, body}.
function fetch(path) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + path.replace(/\//g, "_") + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    var lines = kvn.readFile("resp-" + n + ".txt").split("\n");
    expectTrue(lines[0].indexOf("curl failed") !== 0, "curl for " + path + ": " + lines.join(" "));
    return {status: Number(lines[0]), at: Number(lines[1]), seconds: Number(lines[2]),
            body: JSON.parse(lines.slice(3).join("\n"))};
}
function frames(tc) {  // hh:mm:ss:ff at 25 fps
    var p = tc.split(/[:;]/).map(Number);
    return ((p[0] * 60 + p[1]) * 60 + p[2]) * 25 + p[3];
}
function feed(arg) { return kvn.hook("sdiFeed", typeof arg === "string" ? arg : JSON.stringify(arg)); }

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: port}}));
var K = kvn.addInput("Colour", '{"colour":"#2040C0"}');
// The rig's card discovered (the routes never wait for it).
kvn.hook("decklink.registry", "requestStart");
waitFor(function () { return JSON.parse(kvn.hook("decklink.registry", "")).enumerated; }, 5000, "the DeckLink list");
expectEqual(JSON.parse(kvn.hook("decklink.registry", "")).keys, ["pid:4660"], "the rig's card");

// The feed and the input's document, read twice about a second apart.
expectEqual(feed({key: K, ms: 3000}), "feeding", "the feed");
waitFor(function () { return fetch("/input/" + K).body.capturing === true; }, 5000, "capturing");
var first = fetch("/input/" + K);
kvn.sleep(1000);
var second = fetch("/input/" + K);
[first, second].forEach(function (read) {
    expectEqual(read.status, 200, "the input's document");
    expectEqual([read.body.key, read.body.capturing, read.body.fps, read.body.timecodes[0].kind],
                [K, true, 25, "RP188 VITC1"], "the fed input");
    expectEqual(read.body.timecode.substring(0, 7), "10:00:0", "a timecode from 10:00:00:00: " + read.body.timecode);
});
// Each frame fed carries the next timecode: the timecode advanced by the
// frames the input received between the two reads (a busy machine feeds
// later, never other timecodes).
var advanced = frames(second.body.timecode) - frames(first.body.timecode);
var received = second.body.frames - first.body.frames;
expectTrue(received > 0 && Math.abs(advanced - received) <= 1,
           advanced + " timecodes for " + received + " frames: " + first.body.timecode + " to " + second.body.timecode);

// After its 3 s the feed ends: capturing ends, then the timecode goes with
// the signal, and the frames hold from then on.
waitFor(function () { var d = fetch("/input/" + K).body; return d.capturing === false && d.timecode === ""; }, 10000,
        "the end of the feed");
var held = fetch("/input/" + K).body;
kvn.sleep(500);
var after = fetch("/input/" + K).body;
expectEqual([after.timecode, after.frames], ["", held.frames], "nothing fed after the feed");

// The hook's answers.
expectEqual(feed({key: K, ms: 0}), "stopped", "ms 0 stops");
[["{", "bad json"], ["[1, 2]", "bad json"], ["7", "bad json"], ["{}", "no key"], ['{"key": ""}', "no key"],
 [{key: K, tc: "25:00:00:00"}, "bad timecode"], [{key: K, fps: 0}, "bad fps"], [{key: K, fps: -1}, "bad fps"]]
    .forEach(function (row) { expectEqual(feed(row[0]), row[1], JSON.stringify(row[0])); });
expectEqual(fetch("/input/" + K).body.frames, after.frames, "the refused feeds fed nothing");

// DeckLink devices.
var nope = fetch("/device/nope");
expectEqual([nope.status, nope.body], [404, {error: "DeckLink device not found: nope"}], "an unknown device");
var device = fetch("/device/pid:4660");
expectEqual([device.status, device.body.id, device.body.name], [200, "pid:4660", "DeckLink Duo (1)"], "the rig's card");
expectTrue(Array.isArray(device.body.attributes), "its attributes");

// The status document: the settings of settings.json (page 50 read as 100).
function status(path) {
    var read = fetch(path || "");
    expectEqual(read.status, 200, "the status of " + path);
    return read.body;
}
var doc = status("/anything/else");
expectEqual(Object.keys(doc).sort(), ["devices", "inputs", "outputs", "settings", "timecode"], "the status members");
expectEqual([doc.settings.teletextPage, Object.keys(doc.settings).length], [100, 25], "the stored settings");
expectEqual(doc.inputs, [], "no DeckLink input");
expectEqual(doc.outputs, [], "no DeckLink output runs");
expectEqual(doc.devices.map(function (d) { return d.id; }), ["pid:4660"], "the rig's devices");
expectEqual(doc.timecode.length, 11, "the output timecode: " + doc.timecode);
// A "decklink" without "sdi" changes nothing; "sdi": {} restores every default.
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: null, genlock: 3}}}));
expectEqual(status().settings.teletextPage, 100, "decklink without sdi");
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: {}}}}));
var defaults = status().settings;
expectEqual([defaults.teletextPage, defaults.tcMode, defaults.minLum, defaults.tileCamRecBlink],
            [888, "Time of Day", 0.0001, false], "sdi {} restores the defaults");
kvn.updateSettings(JSON.stringify({ext: {decklink: {sdi: [1, 2]}}}));
expectEqual(status().settings.teletextPage, 888, "an sdi of another type: the defaults");

// Deleting the input removes its record.
expectEqual(kvn.exec("RemoveInput", K), "", "RemoveInput");
waitFor(function () { return fetch("/input/" + K).body.capturing === false; }, 5000, "the record gone");
expectEqual(fetch("/input/" + K).body, {camera: 0, captureMode: "Auto", capturing: false}, "a key without input or record");
"sdi feed ok";
