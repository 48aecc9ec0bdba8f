// netns:
// time-limit: 150
// A guest (call_peers/guests.py, aiortc) that sends 1920x1080 at 60
// pictures a second into a call whose settings ask 1280x720 at 30, on air
// in a 1280x720 show at 30 frames a second. The frame clock keeps its pace
// and the input its picture; the pictures the frame clock passes over are
// dropped, and the program says so: the input's status names what the
// guest sends, what was asked and how many pictures a second are dropped,
// the log tells when it begins and, once the guest has left, that it ended.
// Judged by counts over 5 s: of the guest's pictures, each frame drawn
// shows one at most, the rest are passed over, and never all of them. A
// busy machine may slow the guest below the frames drawn: then nothing is
// to be dropped, a skip that says so. Beside other work that took more
// than a fifth of the processors, a frame clock that fell short is a skip
// that says so.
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
waitFor(function () { var i = input(key); return i.width === 1920 && i.height === 1080 && i.fps > 0; },
        "the guest measured at 1920x1080: " + JSON.stringify([input(key).width, input(key).height, input(key).fps]),
        20000);
function pictures() { var s = JSON.parse(kvn.sourceStats(key)); return {arrived: s.serial, passed: s.passedOver}; }

// The frame clock's own pace over a measured window of 5 s, and what
// became of the guest's pictures meanwhile.
var cpus = allowedCpus(), before = cpuTicks(cpus, ""), started = Date.now();
kvn.frameGapsStart();
kvn.renderGapsStart();
var from = pictures();
kvn.sleep(5000);
var to = pictures(), rendered = kvn.renderGaps().split(",").map(Number), drawn = rendered[1];
var gaps = kvn.frameGapsOwn().split(",").map(Number);
var others = otherWorkSince(cpus, before, started);
var arrived = to.arrived - from.arrived, passed = to.passed - from.passed, shown = arrived - passed;
kvn.log("frame clock " + kvn.frameGapsOwn() + " (largest own gap, ticks, ...); " + drawn + " frames drawn; " +
        arrived + " pictures of the guest, " + passed + " passed over; other work " + (others * 100).toFixed(0) +
        " %; status: " + status(key));
expectTrue(gaps[0] < 100, "no gap of the frame clock's own over 100 ms: " + gaps[0]);
var starved = gaps[1] < 140 && others > 0.2;
if (!starved)
    expectTrue(gaps[1] >= 140, "the frame clock kept its 30 ticks a second: " + gaps[1] + " in 5 s");
// The pictures that came after the last frame drawn are not yet shown or
// passed over: at most those of the longest wait between two frames.
var waiting = Math.ceil(rendered[0] / 5000 * arrived) + 2;
expectTrue(passed >= arrived - drawn - waiting, "each frame drawn shows one picture at most: " + passed +
           " of " + arrived + " passed over in " + drawn + " frames (" + waiting + " may wait)");
expectTrue(shown >= Math.min(arrived, drawn) / 2, "what is shown is never all dropped: " + shown + " of " +
           arrived + " shown in " + drawn + " frames");
var surplus = arrived > drawn * 1.1;
if (surplus) {
    waitFor(function () { return dropping.test(status(key)); }, "the input's status says so: " + status(key), 20000);
    // A second in which a starved renderer drew nothing drops all of it:
    // the status shows a second that drew some.
    var said = null;
    waitFor(function () {
        said = status(key).match(dropping);
        return said !== null && Number(said[2]) > 0 && Number(said[2]) < Number(said[3]);
    }, "some but never all of a second's pictures dropped: " + status(key), 20000);
    waitFor(function () {
        return / warning Input \d+ [^:\n]+: sends 1920x1080 at [\d.]+ fps where 1280x720 at 30 was asked; \d+ of \d+ pictures dropped in the last second/
            .test(logText());
    }, "the log tells when it began", 10000);
}
expectOutput("the guest's picture on air", [[640, 360, "#2040C0", 12], [100, 600, "#2040C0", 12]], "on-air.png");

// Once the guest has left, nothing is dropped: the status goes and the log says so.
guests({do: "post", path: "/call/hangup", body: JSON.stringify({id: JSON.parse(bob.body).id, password: "big"})});
waitFor(function () { return status(key) === ""; }, "the status cleared: " + status(key), 20000);
if (surplus)
    waitFor(function () { return / info Input \d+ [^:\n]+: pictures no longer dropped; \d+ dropped in \d+ s/.test(logText()); },
            "the log tells it ended", 10000);
!surplus ? "SKIP the guest sent " + arrived + " pictures while " + drawn + " frames were drawn: none to drop"
    : starved ? "SKIP other work took " + (others * 100).toFixed(0) + " % of the processors: " + gaps[1] + " ticks in 5 s"
    : "an oversized guest said so";
