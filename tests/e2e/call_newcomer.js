// netns:
// time-limit: 150
// A connected guest keeps its input until a newcomer's connection is up:
// Eve (an aiortc guest, call_peers/guests.py) sends a #C03020 picture
// and a tone; her own offer replayed with the right password, and then a
// newcomer that never takes its answer (made-up ICE credentials as far as
// the program can tell), are answered and change nothing: the second takes
// the first's place, is dropped once its connection did not come up, and
// meanwhile Eve's pictures and sound keep coming, she hears no "bye" and
// the input still shows her (judged by its pixels). Ben, who connects,
// then takes the input and Eve hears "bye".
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function near(pixel, hex, tolerance) { return nearHex(pixel.split(",").map(Number), hex, tolerance); }
function shows(key, hex) {
    return kvn.viewPixels("Input " + input(key).number, "960,540;480,270;1440,810").split(";").every(function (p) {
        return near(p, hex, 12);
    });
}
function pictures(key) { return JSON.parse(kvn.sourceStats(key)).serial || 0; }
function messages(guest) { return guests({do: "messages", guest: guest}).messages; }
function call(key) { return (input(key).source || {}).call || {}; }
function evesCall(key, what) {
    expectEqual(guests({do: "state", guest: "eve"}).state, "connected", what + ": Eve's connection");
    expectEqual(messages("eve").indexOf('{"type":"bye"}'), -1, what + ": Eve heard no bye");
    expectEqual([call(key).connected, call(key).guestName, input(key).title], [true, "Eve", "Eve"], what + ": the input");
}

waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
var eve = guests({do: "join", guest: "eve", name: "Eve", password: "s3cret", colour: [0xC0, 0x30, 0x20],
                  size: [640, 360], tone: 1000, wait: true});
expectEqual([eve.status, eve.state], [200, "connected"], "Eve joins: " + eve.body);
waitFor(function () { return shows(key, "C03020"); }, "the input shows Eve's #C03020", 15000);

// Her offer again, as someone who caught it would send it: answered, and
// aside from her call; then one whose answer is never taken.
var replay = guests({do: "replay", guest: "eve", password: "s3cret", name: "Replay", source: "10.77.0.2"});
expectEqual(replay.status, 200, "the replayed offer is answered: " + replay.body);
var before = pictures(key);
var mallory = guests({do: "join", guest: "mallory", name: "Mallory", password: "s3cret", answerOnly: true});
expectEqual(mallory.status, 200, "Mallory is answered: " + mallory.body);
waitFor(function () { return logText().indexOf("Kavren Call: Mallory takes the place of Replay, who was still connecting") >= 0; },
        "one newcomer waits at a time: Mallory takes the replay's place");
evesCall(key, "while the newcomers connect");
waitFor(function () { return /Kavren Call: Mallory (did not connect in time|could not connect)/.test(logText()); },
        "Mallory dropped once her connection did not come up", 40000);
expectTrue(!/Kavren Call: Eve disconnected/.test(logText()), "Eve's call never ended");
evesCall(key, "after the newcomers");
var after = pictures(key);
kvn.log("Eve's pictures while the newcomers waited: " + (after - before));
expectTrue(after > before + 30, "Eve's pictures kept coming: " + before + " -> " + after);
waitFor(function () { return Number(kvn.postMeters(key).split(",")[0]) > 0.1; },
        "Eve's tone on the input's meters: " + kvn.postMeters(key), 10000);
waitFor(function () { return shows(key, "C03020"); }, "the input still shows Eve", 10000);
kvn.saveView("Input " + input(key).number, "eve-kept.png");
kvn.log("expect-pixel eve-kept.png 960,540 #C03020 12");
kvn.log("expect-pixel eve-kept.png 480,270 #C03020 12");

// A newcomer that connects takes the input.
var ben = guests({do: "join", guest: "ben", name: "Ben", password: "s3cret", colour: [0x20, 0x40, 0xC0],
                  size: [640, 360], wait: true});
expectEqual([ben.status, ben.state], [200, "connected"], "Ben joins: " + ben.body);
waitFor(function () { return input(key).title === "Ben"; }, "Ben takes the input: " + input(key).title);
waitFor(function () { return messages("eve").indexOf('{"type":"bye"}') >= 0; }, "Eve hears bye", 10000);
waitFor(function () { return shows(key, "2040C0"); }, "the input shows Ben's #2040C0", 15000);
"a connected guest kept until a newcomer connects";
