// netns:
// time-limit: 120
// What goes back to a guest, judged by aiortc guests (call_peers/guests.py)
// that decode it: the programme (a #2080E0 Colour input) at 1280x720 and
// 30 fps, the master's 440 Hz without the guest's own 1 kHz (mix-minus),
// black for "None", what output 2 shows for "Output 2"; the settings
// message on opening and after a new guest bit rate (not after a new
// return view); chat between two guests under the sender's name, cut to
// whole characters within 1000 bytes, never back to its sender; "away".
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function received(guest) { return guests({do: "received", guest: guest}); }
function messages(guest) { return guests({do: "messages", guest: guest}).messages; }
function settingsMessages(guest) {
    return messages(guest).filter(function (m) { return m.indexOf('"type":"settings"') >= 0; });
}
function centreIs(guest, hex) {
    var got = received(guest);
    return got.centre !== null && nearHex(got.centre, hex, 10);
}
function patchCall(key, fields) { kvn.patchInput(key, JSON.stringify({source: {call: fields}})); }
function utf8Bytes(text) { return unescape(encodeURIComponent(text)).length; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 30p"}}));
var slots = JSON.parse(kvn.settings()).outputs.slots;
slots[1].source = "Preview";
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var work = kvn.readFile("work-folder.txt");
var blue = kvn.addInput("Colour", JSON.stringify({colour: "#2080E0"}));
var orange = kvn.addInput("Colour", JSON.stringify({colour: "#E04020"}));
kvn.exec("ActiveInput", blue);
kvn.exec("PreviewInput", orange);
var tone = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone-440.wav"}));
kvn.patchInput(tone, JSON.stringify({title: "Tone", loop: true, audio: {autoMix: false}}));
kvn.exec("Play", tone);
kvn.exec("AudioOn", tone);

var ada = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pa"}}));
var ben = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pb"}}));
var joined = guests({do: "join", guest: "ada", name: "Ada", password: "pa", colour: [0x30, 0xC0, 0x30],
                     size: [640, 360], tone: 1000, wait: true});
expectEqual([joined.status, joined.state], [200, "connected"], "Ada joins: " + joined.body);

// The settings message as the channel opens.
waitFor(function () { return settingsMessages("ada").length > 0; }, "the settings message", 10000);
expectEqual(messages("ada")[0],
            '{"returnKbps":1200,"type":"settings","video":{"fps":30,"height":720,"maxKbps":1500,"width":1280}}',
            "the first message");

// The programme at 1280x720, 30 fps.
waitFor(function () { var r = received("ada"); return r.frames >= 60 && centreIs("ada", "2080E0"); },
        "the programme back at the guest: " + JSON.stringify(received("ada")), 20000);
// The rate over the guest's last 2 s, once the start-up's first seconds have passed.
var got = received("ada");
try {
    waitFor(function () { got = received("ada"); return Math.abs(got.fps - 30) <= 3; }, "30 ± 3 fps", 8000);
} catch (e) {
    throw new Error("30 ± 3 fps: " + got.fps + " (the engine at " + kvn.fps() + " fps)");
}
kvn.log("return video " + JSON.stringify(got) + ", engine at " + kvn.fps() + " fps");
expectEqual(got.size, [1280, 720], "the return size");

// The master without the guest's own voice.
waitFor(function () { var t = received("ada").tones; return t["440"] > -30; },
        "440 Hz at the guest: " + JSON.stringify(received("ada")), 15000);
var tones = received("ada").tones;
kvn.log("return sound " + JSON.stringify(tones));
expectTrue(tones["440"] - tones["1000"] >= 30, "the guest's own 1 kHz at least 30 dB under 440 Hz: " +
           JSON.stringify(tones));

// "None" is black; "Output 2" follows what output 2 shows (the Preview).
var before = settingsMessages("ada").length;
patchCall(ada, {videoSource: "None"});
waitFor(function () { return centreIs("ada", "000000"); }, "black for None: " + JSON.stringify(received("ada")), 10000);
patchCall(ada, {videoSource: "Output 2"});
waitFor(function () { return centreIs("ada", "E04020"); },
        "output 2's picture: " + JSON.stringify(received("ada")), 10000);
expectEqual(settingsMessages("ada").length, before, "a new return view sends no settings");
patchCall(ada, {guestKbps: 2500});
waitFor(function () { return settingsMessages("ada").length === before + 1; }, "a settings message for 2500", 5000);
expectEqual(settingsMessages("ada")[before],
            '{"returnKbps":1200,"type":"settings","video":{"fps":30,"height":720,"maxKbps":2500,"width":1280}}',
            "the new settings");

// Chat between two guests.
joined = guests({do: "join", guest: "ben", name: "Ben", password: "pb", audio: false, size: [320, 180], wait: true});
expectEqual([joined.status, joined.state], [200, "connected"], "Ben joins: " + joined.body);
waitFor(function () { return input(ben).title === "Ben"; }, "Ben's input connected", 10000);
guests({do: "send", guest: "ada", text: JSON.stringify({type: "chat", from: "Mallory", text: "hello from Ada"})});
var chatFromAda = '{"from":"Ada","text":"hello from Ada","type":"chat"}';
waitFor(function () { return messages("ben").indexOf(chatFromAda) >= 0; }, "Ada's line at Ben: " + messages("ben"), 5000);
var long = "a";
for (var i = 0; i < 749; ++i)
    long += "\u00e9";
long += "z";
expectEqual(utf8Bytes(long), 1500, "1500 bytes sent");
guests({do: "send", guest: "ada", text: JSON.stringify({type: "chat", text: long})});
var cut = null;
waitFor(function () {
    cut = messages("ben").map(function (m) { return JSON.parse(m); })
        .filter(function (m) { return m.type === "chat" && m.text.charAt(0) === "a" && m.text.length > 2; })[0];
    return cut !== undefined;
}, "the long line at Ben", 5000);
kvn.log("a 1500-byte line arrives with " + utf8Bytes(cut.text) + " bytes");
expectEqual(cut.text, long.substring(0, 500), "cut back to the last whole character within 1000 bytes");
var log = JSON.parse(kvn.hook("call.log"));
expectTrue(log.some(function (l) { return l.kind === 0 && l.from === "Ada" && l.text === "hello from Ada"; }),
           "Ada's line in the call log: " + JSON.stringify(log.slice(-3)));
expectTrue(messages("ada").every(function (m) { return m.indexOf('"type":"chat"') < 0; }),
           "nothing of Ada's chat back to Ada: " + messages("ada"));

// "away" from a guest.
guests({do: "send", guest: "ben", text: '{"type":"away"}'});
waitFor(function () { return logText().indexOf("Kavren Call: Ben went away") >= 0; }, "Ben went away", 5000);
"the return feed checked";
