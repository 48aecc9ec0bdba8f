// time-limit: 240
// Texts that are not UTF-8 by every way in, judged from outside
// (hostile_text.peers.sh, hostile_text/client.py): for each byte shape
// (FF FE, C0 AF, ED A0 80, F4 90 80 80, a lone 80, a NUL) one OSC datagram,
// one TCP line, one step of a macro recorded from the OSC calls and one
// shortcut holding the raw bytes each set input n's name. Each name reads
// back repaired through the web API's XPath (200), GET /api parses as XML
// after every call, the OSC feedback carries only UTF-8, and last.kavr
// follows each change. Then 1 MB values over TCP and a copy of a preset
// whose every text is ill-formed, refused with the show and its saves
// unharmed. hostile_text.check.sh reads the files written strictly.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
for (var i = 0; i < 6; ++i)
    kvn.addInput("Colour", '{"colour":"#3366FF"}');
waitFor(function () { return kvn.fileExists("shapes.json"); }, "the client's byte shapes", 30000);
var shapes = JSON.parse(kvn.readFile("shapes.json"));

function titles() { return show().inputs.map(function (i) { return i.title; }); }
function lastTitles() {
    try {
        return JSON.parse(kvn.readFile("data/last.kavr")).state.inputs.map(function (i) { return i.title; });
    } catch (e) {
        return null;
    }
}
// last.kavr holds `expected` once its autosave after the change has run.
function lastHolds(expected, what) {
    var ms = waitFor(function () { return JSON.stringify(lastTitles()) === JSON.stringify(expected); },
                     "last.kavr " + what, 15000);
    kvn.log("last.kavr held the names " + what + " " + ms + " ms after they were read back");
}
function phase(name, ms) {
    kvn.writeFile("go-" + name, "1");
    waitFor(function () { return kvn.fileExists(name + ".json"); }, "the client's " + name + " phase: " +
            (kvn.fileExists("client.log") ? kvn.readFile("client.log") : ""), ms || 90000);
    var found = JSON.parse(kvn.readFile(name + ".json"));
    expectEqual(found.exception, undefined, "the client ran through " + name);
    return found;
}
function readBack(entries, road) {
    entries.forEach(function (e, n) {
        var what = road + " " + shapes.labels[n];
        expectEqual([e.status, e.matches, e.utf8], [200, true, true], what + ": the name through XPath");
        expectEqual(e.api, [200, "parsed"], what + ": GET /api");
    });
}

// The shortcuts F13 to F18 hold the raw bytes, as no reader would let them in.
for (var n = 1; n <= 6; ++n)
    expectEqual(kvn.hook("shortcutBytes", JSON.stringify({key: "F" + (12 + n), fn: "SetInputName", input: String(n),
                                                         valueHex: shapes.keyHex[n - 1]})), "ok", "shortcut " + n);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.web, tcpEnabled: true, tcpPort: ports.tcp},
                                   ext: {osc: {enabled: true, port: ports.osc}}}));
expectEqual(kvn.exec("MacroRecordStart", "", "Hostile"), "", "the macro records what OSC sends");

// --- OSC ---
var osc = phase("osc");
readBack(osc.osc, "OSC");
expectEqual(titles(), shapes.expected.osc, "the names OSC set");
expectEqual(osc.feedback.notUtf8, [], "the feedback's texts not UTF-8");
expectEqual(osc.feedback.names, [true, true, true, true, true, true], "the names in the feedback");
lastHolds(shapes.expected.osc, "OSC set");

// --- the macro's steps ---
// A recorded step names its input by the title it had; lengthened, the title
// still begins with it.
expectEqual(kvn.exec("MacroRecordStop"), "", "the recording's end");
for (n = 1; n <= 6; ++n)
    kvn.exec("SetInputName", String(n), titles()[n - 1] + " before the replay");
expectEqual(kvn.exec("MacroPlay", "", "Hostile"), "", "the macro");
waitFor(function () { return JSON.stringify(titles()) === JSON.stringify(shapes.expected.osc); },
        "the names the macro's steps set", 20000);

// --- TCP, and 1 MB values ---
var tcp = phase("tcp");
readBack(tcp.tcp, "TCP");
tcp.tcp.forEach(function (e, n) { expectEqual(e.reply, "FUNCTION OK Completed", "TCP " + shapes.labels[n]); });
expectEqual(titles(), shapes.expected.tcp, "the names TCP set (a NUL kept)");
expectEqual(tcp.bigValueReply, "FUNCTION OK Completed", "a 1 MB dynamic value");
expectEqual(tcp.bigValue, {status: 200, same: true, bytes: 1002000}, "the 1 MB value read back repaired");
expectEqual(tcp.bigNameReply, "FUNCTION ER Input name longer than 1 KB", "a 1 MB name");
expectEqual(tcp.bigApi, [200, "parsed"], "GET /api with the 1 MB value");
lastHolds(shapes.expected.tcp, "TCP set");
expectEqual(show().dynamic.value[0].length, 1000000, "the 1 MB value in the show");

// --- the shortcuts, pressed over TCP ---
var keys = phase("keys");
keys.keys.forEach(function (e, n) { expectEqual(e.reply, "FUNCTION OK Completed", "KeyPress F" + (13 + n)); });
readBack(keys.keys, "shortcut");
expectEqual(titles(), shapes.expected.key, "the names the shortcuts set");
lastHolds(shapes.expected.key, "the shortcuts set");

// --- a preset whose every text is ill-formed ---
expectEqual(kvn.exec("SavePreset", "", "good.kavr"), "", "the preset the client spoils");
var bad = phase("bad");
expectTrue(bad.texts > 20, "texts spoilt: " + bad.texts);
var refused = kvn.exec("OpenPreset", "", "bad.kavr");
expectTrue(/^Unable to open bad\.kavr: a text of it is not UTF-8 \(at byte \d+\)$/.test(refused),
           "refused: " + refused);
expectEqual(titles(), shapes.expected.key, "the show after the refusal");
expectEqual(kvn.exec("SetInputName", "1", "after"), "", "a change after it");
lastHolds(["after"].concat(shapes.expected.key.slice(1)), "after the refusal");
expectEqual(kvn.exec("SavePreset", "", "after.kavr"), "", "a save after it");
expectEqual(JSON.parse(kvn.readFile("after.kavr")).state.inputs[0].title, "after", "the preset saved after it");
expectEqual(phase("end").endApi, [200, "parsed"], "GET /api at the end");
"hostile text ok";
