// netns:
// time-limit: 150
// A guest (call_peers/guests.py, aiortc) that sends 1920x1080 at 60
// pictures a second into a call whose settings ask 1280x720 at 30, on air
// in a 1280x720 show at 30 frames a second. The frame clock keeps its pace
// and the input its picture; the pictures the frame clock passes over are
// dropped, and the program says so: the input's status names what the
// guest sends, what was asked and how many pictures a second are dropped,
// the log tells when it begins and, once the guest has left, that it ended.
// A busy machine may slow the guest's encoder below 60: any rate well past
// the asked 30 is judged. Beside other work that took more than a fifth of
// the processors, a frame clock that fell short is a skip that says so.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
var dropping = /^Sends 1920x1080 at ([\d.]+) fps where 1280x720 at 30 was asked: (\d+) of (\d+) pictures a second dropped$/;
function status(key) { return input(key).error || ""; }

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "NTSC 30p"}}));
waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "big", guestResolution: "1280x720", guestFps: 30}}));
var bob = guests({do: "join", guest: "bob", name: "Bob", password: "big", colour: [0x20, 0x40, 0xC0],
                  size: [1920, 1080], fps: 60, wait: true});
expectEqual([bob.status, bob.state], [200, "connected"], "Bob joins: " + bob.body);
expectEqual(kvn.exec("Cut", key), "", "the guest on air");
waitFor(function () { var i = input(key); return i.width === 1920 && i.height === 1080 && i.fps > 40; },
        "the guest measured at 1920x1080, faster than asked: " + JSON.stringify([input(key).width, input(key).height, input(key).fps]),
        20000);
waitFor(function () { return dropping.test(status(key)); }, "the input's status says so: " + status(key), 20000);

// The frame clock's own pace over a measured window of 5 s.
var cpus = allowedCpus(), before = cpuTicks(cpus, ""), started = Date.now();
kvn.frameGapsStart();
kvn.sleep(5000);
var gaps = kvn.frameGapsOwn().split(",").map(Number);
var others = otherWorkSince(cpus, before, started);
var said = status(key).match(dropping);
kvn.log("frame clock " + kvn.frameGapsOwn() + " (largest own gap, ticks, ...); drawn " + kvn.fps() +
        " a second; other work " + (others * 100).toFixed(0) + " %; status: " + status(key));
expectTrue(gaps[0] < 100, "no gap of the frame clock's own over 100 ms: " + gaps[0]);
expectTrue(said, "still dropping: " + status(key));
// What the guest sends beyond the asked 30 a second is dropped; no more is
// dropped than the frames drawn pass over (a starved renderer draws fewer
// than 30 and so passes over more), and what is shown is never all dropped.
var sent = Number(said[1]), share = Number(said[2]) / Number(said[3]);
var kept = Math.min(30, Number(kvn.fps()));
expectTrue(share >= (1 - 30 / sent) - 0.15, "the surplus over 30 a second dropped: " + said[0]);
expectTrue(share <= (1 - kept / sent) + 0.15 && Number(said[2]) < Number(said[3]),
           "no more dropped than " + kept.toFixed(1) + " frames drawn a second pass over: " + said[0]);
var starved = gaps[1] < 140 && others > 0.2;
if (!starved)
    expectTrue(gaps[1] >= 140, "the frame clock kept its 30 ticks a second: " + gaps[1] + " in 5 s");
waitFor(function () {
    return / warning Input \d+ [^:\n]+: sends 1920x1080 at [\d.]+ fps where 1280x720 at 30 was asked; \d+ of \d+ pictures dropped in the last second/
        .test(logText());
}, "the log tells when it began", 10000);
expectOutput("the guest's picture on air", [[640, 360, "#2040C0", 12], [100, 600, "#2040C0", 12]], "on-air.png");

// Once the guest has left, nothing is dropped: the status goes and the log says so.
guests({do: "post", path: "/call/hangup", body: JSON.stringify({id: JSON.parse(bob.body).id, password: "big"})});
waitFor(function () { return status(key) === ""; }, "the status cleared: " + status(key), 20000);
waitFor(function () { return / info Input \d+ [^:\n]+: pictures no longer dropped; \d+ dropped in \d+ s/.test(logText()); },
        "the log tells it ended", 10000);
starved ? "SKIP other work took " + (others * 100).toFixed(0) + " % of the processors: " + gaps[1] + " ticks in 5 s"
        : "an oversized guest said so";
