// The Edit Activator dialog on the real program against a MIDI controller:
// the peer program on a JACK server of its own (activator_editor.peers.sh)
// where jackd runs, else the shortcut service's fake back end (test hook
// "midiFake"). Opened for a new activator by its test hook, the first
// "Learn" takes the controller's note 40 as the range 40 to 40; with the
// event "Input", input 1 (on air) and a button LED, OK stores it and the
// controller receives its feedback, Note On 40 at full level (90 28 7F).
// env: JACK_DEFAULT_SERVER=kvn-test-activator-jack
var peers = JSON.parse(kvn.readFile("test-peers.json"));
function result() { return kvn.hook("controls.result"); }
// The dialog a test hook opens, driven by `body` (the prelude's inModal);
// how it ended.
function hookModal(title, hook, arg, body) {
    inModal(title, function () { kvn.hook(hook, arg); }, function () { return result() !== "open"; }, body);
    return JSON.parse(result());
}
// The controller: sends note 40 on channel 1; the messages it received.
var controller = peers.skip ? {
    note40: function () { expectEqual(kvn.hook("midiFake", "send 90 28 64"), "ok", "the fake's note"); },
    received: function () { return kvn.hook("midiFake", "sent").split("\n"); }
} : {
    note40: function () {
        kvn.hook("snapshotPng", "go-note40.png");
        waitFor(function () { return kvn.fileExists("done-note40.txt"); }, "the peer's note 40", 10000);
    },
    received: function () { return kvn.fileExists("received.txt") ? kvn.readFile("received.txt").split("\n") : []; }
};
var W = "Edit Activator";

if (peers.skip) {
    kvn.log("no JACK peer (" + peers.skip + "): the fake MIDI back end");
    expectEqual(kvn.hook("midiFake", "plug"), "ok", "the fake plugged");
}
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.exec("ActiveInput", red);
waitFor(function () { return show().active === red; }, "input 1 on air");
var ports = JSON.parse(kvn.hook("midiPorts"));
var port = peers.skip ? "Fake Controller" : "Peer In";
expectTrue(ports.outputs.some(function (n) { return n.indexOf(port) >= 0; }), "the controller's input opened: "
           + kvn.hook("midiPorts"));

var stored = hookModal(W, "controls.activatorEditor", "", function () {
    expectTrue(kvn.clickButton(W, "Learn"), "the first Learn");
    expectEqual(kvn.widgetProperty(W, "learnFrom", "text"), "Waiting...", "waiting for a control");
    controller.note40();
    waitFor(function () {
        return kvn.widgetProperty(W, "noteFrom", "value") === "40" && kvn.widgetProperty(W, "noteTo", "value") === "40";
    }, "the range 40 to 40", 5000);
    expectEqual(kvn.widgetProperty(W, "learnFrom", "text"), "Learn", "learning ended");
    expectTrue(kvn.pickCombo(W, 2, 2), "the event Input");
    expectTrue(kvn.pickCombo(W, 3, 1), "input 1");
    expectTrue(kvn.pickCombo(W, 4, 1), "a button LED");
    expectEqual(controller.received().indexOf("90 28 7F"), -1, "nothing sent before OK");
    expectTrue(kvn.clickButton(W, "OK"), "OK");
});
expectEqual(stored, {result: true}, "OK stored the activator");
var activators = JSON.parse(kvn.settings()).activators;
expectEqual(activators.map(function (a) {
    return [a.control, a.channel, a.noteFrom, a.noteTo, a.event, a.input, a.type];
}), [["Note", 1, 40, 40, "Input", "1", "Button LED"]], "the stored activator");
waitFor(function () { return controller.received().indexOf("90 28 7F") >= 0; }, "90 28 7F at the controller", 5000);
"ok";
