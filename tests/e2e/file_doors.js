// netns:
// time-limit: 240
// No caller from the LAN has an input read a file of this user's private
// folders (file_doors.peers.sh, file_doors/client.py), with no web password,
// the default: the seal key (which opens every sealed secret) and a page of
// a hidden folder asked as a Browser page (also as file://localhost/…), by
// navigation (also with percent-encoded dots), a still and a title of a
// hidden folder, the seal key over TCP and by another account of this
// computer on loopback (run as root), are refused with the text, each
// then cut to in vain, and the XML state's inputs are as before; the LAN
// peer's snapshot shows the owner's page still, with none of the hidden
// page's text (file_doors.check.sh, tesseract).
// Nor does it have a colour preset or a preset of a hidden folder read, nor
// the settings written into ~/.config, a hidden file of the home or an
// ordinary folder, nor a preset saved as a hidden file over TCP: refused
// with the text, no file made; a colour preset of an ordinary folder loads
// and the settings go into the recording folder.
// The owner's own curl on this computer adds a page of an ordinary folder,
// which the Output and the owner's snapshot show, and may add a still of a
// hidden folder and write the settings there; a LAN controller still adds
// a page of an ordinary folder, and a macro it brings and plays asks for
// the seal key in vain (refused as from a macro), then adds a colour.
// A preset made elsewhere naming the seal key as a page, a still and (by a
// relative path) a clip of a hidden folder opens with those inputs held
// (the card) and its still of an ordinary folder shown; allowed from this
// computer, they show.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var home = work + "/home";
var key = home + "/.config/Kavren/seal.key";
var green = [[960, 900, "#00C800"], [200, 1000, "#00C800"]];
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

// The key exists: a password sealed with it, then none again (the default).
kvn.updateSettings(JSON.stringify({web: {password: "pw-for-the-key"}}));
waitFor(function () { return kvn.fileExists(key); }, "the seal key", 10000);
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true},
    recording: {folder: work + "/recordings"}
}));

waitFor(function () { return kvn.fileExists("owner.json"); }, "the owner's calls: " + kvn.readFile("client.log"), 90000);
var owner = JSON.parse(kvn.readFile("owner.json"));
kvn.log("owner: " + JSON.stringify(owner));
expectEqual(owner.page[0], "200", "the owner adds a page of an ordinary folder");
expectEqual(owner.hiddenStill[0], "200", "the owner's own curl may name a file of a hidden folder");
expectEqual(owner.hiddenSettings, ["200", "Function completed successfully."], "the owner writes into a hidden folder");
expectTrue(kvn.fileExists(home + "/.hidden/owner.config"), "the owner's settings file");
expectEqual(show().inputs.length, 2, "the owner's two inputs");
// The page draws at its own pace (its page host starting on a busy
// machine): it is on the Output once its input shows it.
waitFor(function () { return nearHex(kvn.viewPixels("Input 1", "960,900").split(",").map(Number), "00C800", 40); },
        "the owner's page drawn: " + kvn.viewPixels("Input 1", "960,900"), 90000);
expectOutput("the owner's page on the Output", green);
kvn.writeFile("on-air", "1");

waitFor(function () { return kvn.fileExists("client.json"); }, "the LAN's calls: " + kvn.readFile("client.log"), 90000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("LAN: " + JSON.stringify(found));
expectEqual(found.exception, undefined, "the clients ran through");
function refusal(file, way) {
    return "Forbidden: " + file + " lies in a hidden or private folder, which Kavren opens only for its own user " +
        "on this computer, not from " + way;
}
var asked = {
    sealKey: "file://" + key,
    localhost: "file://localhost" + home + "/.ssh/id_test.html",
    navigate: "file://" + home + "/.ssh/id_test.html",
    dots: "file://" + work + "/graphics/%2E%2E/home/.ssh/id_test.html",
    still: home + "/.hidden/still.png",
    title: home + "/.hidden/secret.kavrtitle"
};
Object.keys(asked).forEach(function (name) {
    expectEqual(found[name], ["500", refusal(asked[name], "HTTP")], name);
    expectEqual(found[name + "Cut"], ["500", "Input not found"], name + ": nothing to cut to");
});
if (found.otherAccount !== "skip") {
    expectEqual(found.otherAccount, ["500", refusal("file://" + key, "HTTP")], "another account on loopback");
    expectEqual(found.otherAccountCut, ["500", "Input not found"], "another account: nothing to cut to");
}
expectEqual(found.tcp, "FUNCTION ER " + refusal("file://" + key, "TCP"), "over TCP");

// Colour presets, a preset, and files written.
var ok = ["200", "Function completed successfully."];
expectEqual(found.colour, ok, "a colour preset of an ordinary folder");
expectEqual(found.hiddenColour, ["500", refusal(home + "/.hidden/colour.json", "HTTP")], "a hidden colour preset");
expectEqual(show().inputs[1].colourCorrection.hue, 90, "the owner's still: the ordinary colour preset's hue, not the hidden one's");
expectEqual(found.hiddenPreset, ["500", refusal(home + "/.hidden/show.kavr", "HTTP")], "a preset of a hidden folder");
function privateWrite(file, way) {
    return "Forbidden: " + file + " lies in a hidden, private or system folder, which Kavren writes to only for " +
        "its own user on this computer, not from " + way;
}
var written = {
    configSettings: home + "/.config/autostart/kavren.config",
    hiddenSettings: home + "/.bashrc.config"
};
Object.keys(written).forEach(function (name) {
    expectEqual(found[name], ["500", privateWrite(written[name], "HTTP")], name);
    expectTrue(!kvn.fileExists(written[name]), name + ": no file made");
});
var ordinary = work + "/graphics/settings.config";
expectEqual(found.ordinarySettings, ["500", "Forbidden: " + ordinary + " lies outside the recording folder and the " +
    "folders chosen in Kavren's windows, the only ones Kavren writes to from HTTP"], "an ordinary folder");
expectTrue(!kvn.fileExists(ordinary), "no settings file in the ordinary folder");
expectEqual(found.recordingSettings, ok, "the settings into the recording folder");
expectTrue(kvn.fileExists(work + "/recordings/settings.config"), "the settings file in the recording folder");
expectEqual(found.tcpPreset, "FUNCTION ER " + privateWrite(home + "/.bashrc.kavr", "TCP"), "a hidden preset over TCP");
expectTrue(!kvn.fileExists(home + "/.bashrc.kavr"), "no hidden preset");
expectEqual(found.xmlBefore.length, 2, "the owner's two inputs in the XML state: " + JSON.stringify(found.xmlBefore));
expectEqual(found.xmlAfter, found.xmlBefore, "the XML state's inputs after the asks: none added or renamed");

expectEqual(found.ownerSnapshot, "200", "the owner's snapshot");
expectEqual(found.lanSnapshot, "200", "the LAN's snapshot");
["owner.jpg", "lan.jpg"].forEach(function (file) {
    kvn.log("expect-pixel " + file + " 640,600 #00C800 48");
    kvn.log("expect-pixel " + file + " 133,666 #00C800 48");
});

// Nothing of the show was lost or changed, and a LAN controller's page of an
// ordinary folder shows.
expectEqual(found.lanPage, ["200", "Function completed successfully."], "a LAN page of an ordinary folder");
// The LAN's macro: its first step refused as the LAN's own call was, its
// second (a colour) run.
expectEqual(found.macroImport[0], "200", "the LAN's macro imported: " + found.macroImport[1]);
expectEqual(found.macroPlay, ["200", "Function completed successfully."], "the LAN's macro played");
waitFor(function () { return show().inputs.length === 4; }, "the macro's second step", 30000);
var inputs = show().inputs;
expectTrue(inputs.every(function (i) { return i.source.path !== "file://" + key; }), "no input of the seal key");
expectTrue(kvn.readFile("data/logs/kavren.log").indexOf(refusal("file://" + key, "macro")) >= 0,
           "the macro's step refused in the log");
expectEqual(inputs.length, 4, "the owner's two inputs, the LAN's page and its macro's colour");
expectEqual(inputs[3].type, "Colour", "the macro's colour");
expectEqual(inputs[0].source.path, "file://" + work + "/graphics/ordinary.html", "the owner's page as it was");
expectTrue(outputIs(green), "the owner's page still on the Output");
waitFor(function () {
    return nearHex(kvn.viewPixels("Input 3", "960,900").split(",").map(Number), "0050FF", 40);
}, "the LAN's page shown", 30000);

function fromFile(k, type, path) { return {key: k, type: type, title: k, source: {path: path}}; }
var preset = {format: "Kavren-preset", version: "1.0.39", state: {inputs: [
    fromFile("page", "Browser", "file://" + key), fromFile("still", "Image", home + "/.hidden/still.png"),
    fromFile("clip", "Video", "../home/.hidden/clip.mp4"), fromFile("ordinary", "Image", "ordinary.png")]}};
expectTrue(kvn.writeFile("presets/elsewhere.kavr", JSON.stringify(preset)), "the preset made elsewhere");
expectEqual(kvn.exec("OpenPreset", "", work + "/presets/elsewhere.kavr"), "", "the preset opened");
function pixel(k) {
    var number = show().inputs.filter(function (i) { return i.key === k; })[0].number;
    return kvn.viewPixels("Input " + number, "200,600").split(",").map(Number);
}
["page", "still", "clip"].forEach(function (k) {
    waitFor(function () { return nearHex(pixel(k), "8B0000", 40); }, "the held card on " + k + ": " + pixel(k), 30000);
});
waitFor(function () { return nearHex(pixel("ordinary"), "FFFF00", 40); }, "the preset's ordinary still", 30000);
expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed from this computer");
["still", "clip"].forEach(function (k) {
    waitFor(function () { return nearHex(pixel(k), "FF00FF", 40); }, k + " shown once allowed: " + pixel(k), 30000);
});
found.otherAccount === "skip" ? "ok (another account not tried: not root)" : "file doors ok";
