// The Edit Activator dialog on the real program against a MIDI controller
// on a JACK server of its own (activator_editor.peers.sh; SKIP without
// jackd): opened for a new activator by its test hook, the first "Learn"
// takes the peer's note 40 as the range 40 to 40; with the event "Input",
// input 1 (on air) and a button LED, OK stores it and the peer receives its
// feedback, Note On 40 at full level (90 28 7F).
// env: JACK_DEFAULT_SERVER=kvn-test-activator-jack
var peers = JSON.parse(kvn.readFile("test-peers.json"));
function result() { return kvn.hook("controls.result"); }
// The dialog a test hook opens, driven by `body` (the prelude's inModal);
// how it ended.
function hookModal(title, hook, arg, body) {
    inModal(title, function () { kvn.hook(hook, arg); }, function () { return result() !== "open"; }, body);
    return JSON.parse(result());
}
function peerStep(name) {
    kvn.hook("snapshotPng", "go-" + name + ".png");
    waitFor(function () { return kvn.fileExists("done-" + name + ".txt"); }, "the peer's " + name, 10000);
}
function received() { return kvn.fileExists("received.txt") ? kvn.readFile("received.txt").split("\n") : []; }
var W = "Edit Activator";

if (peers.skip) {
    "SKIP " + peers.skip;
} else {
    while (show().inputs.length > 0)
        kvn.exec("RemoveInput", show().inputs[0].key);
    var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
    kvn.addInput("Colour", '{"colour":"#0000FF"}');
    kvn.exec("ActiveInput", red);
    waitFor(function () { return show().active === red; }, "input 1 on air");
    var ports = JSON.parse(kvn.hook("midiPorts"));
    expectTrue(ports.outputs.some(function (n) { return n.indexOf("Peer In") >= 0; }), "the peer's input opened: "
               + kvn.hook("midiPorts"));

    var stored = hookModal(W, "controls.activatorEditor", "", function () {
        expectTrue(kvn.clickButton(W, "Learn"), "the first Learn");
        expectEqual(kvn.widgetProperty(W, "learnFrom", "text"), "Waiting...", "waiting for a control");
        peerStep("note40");
        waitFor(function () {
            return kvn.widgetProperty(W, "noteFrom", "value") === "40" && kvn.widgetProperty(W, "noteTo", "value") === "40";
        }, "the range 40 to 40", 5000);
        expectEqual(kvn.widgetProperty(W, "learnFrom", "text"), "Learn", "learning ended");
        expectTrue(kvn.pickCombo(W, 2, 2), "the event Input");
        expectTrue(kvn.pickCombo(W, 3, 1), "input 1");
        expectTrue(kvn.pickCombo(W, 4, 1), "a button LED");
        expectEqual(received().indexOf("90 28 7F"), -1, "nothing sent before OK");
        expectTrue(kvn.clickButton(W, "OK"), "OK");
    });
    expectEqual(stored, {result: true}, "OK stored the activator");
    var activators = JSON.parse(kvn.settings()).activators;
    expectEqual(activators.map(function (a) {
        return [a.control, a.channel, a.noteFrom, a.noteTo, a.event, a.input, a.type];
    }), [["Note", 1, 40, 40, "Input", "1", "Button LED"]], "the stored activator");
    waitFor(function () { return received().indexOf("90 28 7F") >= 0; }, "90 28 7F at the peer", 5000);
    "ok";
}
