// netns:
// time-limit: 150
// No Video Call input accepts a guest without a password unless this
// machine's user chose that: the operator's show with an input open to
// every guest, saved as a .kavr and a .vmix, opened from the LAN over TCP
// (call_preset_password.peers.sh), gives the input a random password: the
// open's answer and the Call Manager say so, an aiortc guest joining
// without one is refused (403) and one with the new password connects. A
// preset another account wrote (call_preset_password.setup.sh) does the
// same when the operator opens it; the operator's own file opened here
// keeps the operator's choice.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var recordings = work + "/recordings";
var W = "Call Manager";
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp, tcpLanOnly: true},
    recording: {folder: recordings}
}));
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function clear() {
    while (show().inputs.length > 0)
        kvn.exec("RemoveInput", show().inputs[0].key);
}
function onlyCall() {
    waitFor(function () { return show().inputs.length === 1; }, "the preset's one input");
    return show().inputs[0];
}
var given = "Random password given: ";
var elsewhere = "the preset was opened at the request of a caller from elsewhere";
var noticeText = "1 Video Call input without a password was given a random one";
function managerSays(text) {
    if (kvn.windows().split("|").indexOf(W) < 0)
        expectEqual(kvn.exec("CallManagerShowHide"), "", "CallManagerShowHide");
    var texts = "";
    waitFor(function () { texts = kvn.widgetTexts(W); return texts.indexOf("QLabel: " + text) >= 0; },
            "the Call Manager: " + text, 10000);
    expectEqual(texts.indexOf("No password: any LAN host can join this call"), -1, "no open input left: " + texts);
}
var joins = 0;
function join(password) {
    var name = "guest" + (++joins);
    return guests({do: "join", guest: name, name: name, password: password, wait: true});
}
function refusesAnOpenJoin(what) {
    var open = join("");
    expectEqual(open.status, 403, what + ": a join without a password: " + open.body);
}

waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
clear();
kvn.addInput("VideoCall", JSON.stringify({call: {password: ""}}));  // the operator's choice
["open.kavr", "open.vmix"].forEach(function (name) {
    expectEqual(kvn.exec("SavePreset", "", recordings + "/" + name), "", "the operator saves " + name);
    waitFor(function () { return kvn.fileExists("recordings/" + name); }, name);
});

["open.kavr", "open.vmix"].forEach(function (name) {
    clear();
    var answer = lanCall("FUNCTION OpenPreset Value=" + recordings + "/" + name);
    expectTrue(answer.indexOf("FUNCTION OK ") === 0 && answer.indexOf(noticeText) >= 0,
               "the LAN's open says so: " + answer);
    var call = onlyCall().source.call;
    expectTrue(/^\d{10}$/.test(call.password), name + ": a random password: " + call.password);
    expectEqual(call.passwordGiven, elsewhere, name + ": why");
    managerSays(given + elsewhere);
    refusesAnOpenJoin(name + " opened from the LAN");
    var guest = join(call.password);
    expectEqual([guest.status, guest.state], [200, "connected"], name + ": a guest with the password: " + guest.body);
    waitFor(function () { return show().inputs[0].source.call.connected; }, name + ": the guest connected");
});

// Another account's file, opened by the operator here.
clear();
kvn.log("the operator opens another account's file: " + kvn.exec("OpenPreset", "", recordings + "/others.kavr"));
var theirs = onlyCall().source.call;
expectTrue(/^\d{10}$/.test(theirs.password), "another account's file: a random password: " + theirs.password);
expectEqual(theirs.passwordGiven, "the preset is another account's file", "why");
managerSays(given + "the preset is another account's file");
refusesAnOpenJoin("another account's file");

// The operator's own file opened here keeps the operator's choice.
clear();
expectEqual(kvn.exec("OpenPreset", "", recordings + "/open.kavr"), "", "the operator opens the show");
expectEqual(onlyCall().source.call.password, "", "no password, as the operator chose");
var own = join("");
expectEqual([own.status, own.state], [200, "connected"], "a guest without a password, as the operator chose: " + own.body);
"a preset's call from elsewhere needs a password";
