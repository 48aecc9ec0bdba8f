// MIDI on a JACK server of its own (midi_jack.peers.sh; SKIP without
// jackd): the peer program's "Peer Out" sends note on 36 on channel 10 and
// input 1 goes to programme (the saved output's pixels); controller 7 = 64
// on a volume shortcut sets the master fader to 50, which the /api XML
// shows as its volume 6.25 (curl); "ActivatorRefresh" delivers 90 24 7F to the peer's "Peer In";
// closing "Peer Out" takes it out of the opened inputs within the 3 s
// device check.
// env: JACK_DEFAULT_SERVER=kvn-test-midi-jack
var peers = JSON.parse(kvn.readFile("test-peers.json"));
function ports() { return JSON.parse(kvn.hook("midiPorts")); }
function hasPeer(list) { return list.some(function (name) { return name.indexOf("Peer Out") >= 0; }); }
function step(name) {
    kvn.hook("snapshotPng", "go-" + name + ".png");
    waitFor(function () { return kvn.fileExists("done-" + name + ".txt"); }, "the peer's " + name, 10000);
}
function xml() {
    kvn.hook("snapshotPng", "req-" + (++requests) + "-xml.png");
    var n = requests;
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, "curl's answer " + n, 30000);
    return kvn.readFile("resp-" + n + ".txt");
}
var requests = 0;

if (peers.skip) {
    "SKIP " + peers.skip;
} else {
    while (show().inputs.length > 0)
        kvn.exec("RemoveInput", show().inputs[0].key);
    var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
    var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
    expectEqual(kvn.exec("Cut", blue), "", "Cut to input 2");
    kvn.updateSettings(JSON.stringify({
        web: {enabled: true, port: peers.http.port},
        shortcuts: [
            {key: "MIDINoteOn", fn: "Cut", input: "1", midi: {channel: 10, note: 36, type: "Note"}},
            {key: "MIDIControlChange", fn: "SetMasterVolume", midi: {channel: 0, note: 7, type: "ControlChange"}}
        ],
        activators: [{event: "Input", input: "1", control: "Note", channel: 1, noteFrom: 36, noteTo: 36, type: "Button"}]
    }));
    expectTrue(hasPeer(ports().inputs), "the peer's port opened at start: " + kvn.hook("midiPorts"));

    step("note");
    waitFor(function () { return show().active === red; }, "the note cuts to input 1", 10000);
    waitFor(function () {
        var c = kvn.outputPixels("960,540").split(",").map(Number);
        return c[0] > 200 && c[1] < 60 && c[2] < 60;
    }, "red on the output", 15000);
    expectEqual(kvn.hook("snapshot", "640|note.jpg|output"), "ok", "the output saved");
    kvn.log("expect-pixel note.jpg 320,180 #FF0000 40");

    step("cc");
    var volume = /<master [^>]*volume="([^"]*)"/;
    waitFor(function () {
        var m = volume.exec(xml());
        return m && m[1] === "6.25";  // fader 50: the XML gives (50 / 100)^4 x 100
    }, "master volume 50 in the XML", 10000);

    expectEqual(kvn.exec("ActivatorRefresh"), "", "ActivatorRefresh");
    waitFor(function () { return kvn.readFile("received.txt").split("\n").indexOf("90 24 7F") >= 0; },
            "90 24 7F at the peer", 5000);

    step("close");
    waitFor(function () { return !hasPeer(ports().inputs); }, "the closed port gone from the inputs", 3500);
    "ok";
}
