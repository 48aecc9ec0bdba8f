// Camera access denied by the system: three Camera inputs show the error,
// one warning line and one box; granting access opens all three at their first
// poll after it, which comes within 2 s.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
function boxes() {
    return kvn.windows().split("|").filter(function (t) { return t === "Kavren"; }).length;
}
function count(text, part) { return text.split(part).length - 1; }

var denied = "Camera access denied (Settings \u25B8 Privacy \u25B8 Camera)";
var formats = [{subtype: "YUY2", width: 640, height: 480, fps: 30}];
expectEqual(kvn.hook("camera.rig", JSON.stringify({devices: [
    {id: "\\\\?\\rig#p#1", name: "Cam A", colour: "#FF0000", formats: formats},
    {id: "\\\\?\\rig#p#2", name: "Cam B", colour: "#00FF00", formats: formats},
    {id: "\\\\?\\rig#p#3", name: "Cam C", colour: "#0000FF", formats: formats},
]})), "ok", "rig installed");
expectEqual(kvn.hook("camera.permission", JSON.stringify({kind: "Camera", status: "denied"})), "ok", "denied");

// Qt Multimedia starts with the first device list (a few seconds here):
// the list the Add Input dialog shows, taken before the clock runs.
expectEqual(JSON.parse(kvn.cameras()).length, 3, "cameras listed");
var before = boxes();
var keys = ["Cam A", "Cam B", "Cam C"].map(function (name) {
    return kvn.addInput("Camera", JSON.stringify({deviceLabel: name}));
});
waitFor(function () { return keys.every(function (k) { return input(k).error === denied; }); }, "the denied errors", 20000);
// The box opens from the event loop.
eventually(function () { expectEqual(boxes() - before, 1, "message boxes"); });

// A microphone denied too: its own error and a second box.
expectEqual(kvn.hook("camera.permission", JSON.stringify({kind: "Microphone", status: "denied"})), "ok", "mic denied");
var mic = kvn.addInput("AudioInput", JSON.stringify({audioDeviceLabel: "Test Tone Input"}));
waitFor(function () { return input(mic).error !== undefined; }, "the microphone's error", 20000);
expectEqual(input(mic).error, "Microphone access denied (Settings \u25B8 Privacy \u25B8 Microphone)", "the microphone");
eventually(function () { expectEqual(boxes() - before, 2, "message boxes of both kinds"); });
var log = kvn.readFile("data/logs/kavren.log");
expectEqual(count(log, "Camera access denied\n"), 1, "warning lines");
kvn.log("box texts: " + kvn.widgetTexts("Kavren"));

// Each denied input polls every 2 s, and its first poll after the grant
// opens it: the polls' pace is the 2 s timed here, the opening is waited
// for as it comes. The script runs between the program's events, so no
// poll falls between the count and the grant.
function cameraChecks() { return JSON.parse(kvn.hook("camera.permission", "checks")).Camera; }
var checked = cameraChecks();
expectEqual(kvn.hook("camera.permission", JSON.stringify({kind: "Camera", status: "granted"})), "ok", "granted");
var polled = waitFor(function () { return cameraChecks() >= checked + 3; }, "a poll of each input after the grant", 20000);
kvn.log("each input polled within " + polled + " ms of the grant");
waitFor(function () { return keys.every(function (k) { return input(k).width === 640; }); }, "the inputs open", 20000);
keys.forEach(function (key, i) {
    expectEqual(input(key).width, 640, "input " + (i + 1) + " opened");
    expectEqual(input(key).error, undefined, "input " + (i + 1) + " error cleared");
});
expectEqual(cameraChecks() - checked, 3, "the camera checks after the grant: one poll of each input opened it");
if (polled > 2500)
    throw new Error("the inputs polled " + polled + " ms after the grant");
kvn.hook("snapshot", "320|granted-c.jpg|" + input(keys[2]).number);
kvn.log("expect-pixel granted-c.jpg 160,90 #0000FF 14");
"camera permission ok";
