// netns: meet
// time-limit: 150
// One picture, one colour: a 1280x720 H.264 picture (Y 100, Cb 150, Cr
// 80) whose stream carries no colour tags, sent by an aiortc call guest
// (call_peers/guests.py) and by the fake Jitsi bridge as Alice's camera
// (meet/bridge.py), reads the same on the Video Call input, on the Jitsi
// input and on a Video input playing the file itself: within 3 levels of
// each other, and BT.709's colour (720 lines, no tags). The bridge holds
// Alice's pictures back at random: the program's receiver reports about
// her stream carry a jitter above 0.
kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720"}}));
var work = kvn.readFile("work-folder.txt");
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function jitsi() { return JSON.parse(kvn.route("jitsi")); }
function jitsiInput(key) { return jitsi().inputs.filter(function (i) { return i.key === key; })[0]; }
function centre(key) { return kvn.viewPixels("Input " + input(key).number, "640,360").split(",").map(Number); }
function settled(key) {
    var a = centre(key);
    kvn.sleep(300);
    var b = centre(key);
    return a.every(function (v, i) { return Math.abs(v - b[i]) <= 1; }) && a.some(function (v) { return v > 30; });
}
function apart(a, b) { return Math.max.apply(null, a.map(function (v, i) { return Math.abs(v - b[i]); })); }

var file = kvn.addInput("Video", JSON.stringify({path: work + "/picture.mp4", loop: true}));
kvn.exec("Play", file);
waitFor(function () { return settled(file); }, "the file's picture: " + centre(file), 15000);

waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var guest = kvn.addInput("VideoCall", JSON.stringify({call: {password: "colour"}}));
var joined = guests({do: "join", guest: "cy", name: "Cy", password: "colour", file: work + "/picture.mp4",
                     tone: 1000, wait: true});
expectEqual([joined.status, joined.state], [200, "connected"], "the guest joins: " + joined.body);
waitFor(function () { return input(guest).width === 1280 && settled(guest); },
        "the guest's picture at 1280x720: " + centre(guest), 20000);

var alice = kvn.addInput("Jitsi", JSON.stringify({params: {participant: "Alice"}}));
expectEqual(kvn.exec("JitsiJoinMeeting", alice, "https://meet.kavren.test/BarRoom"), "", "JitsiJoinMeeting");
waitFor(function () { return jitsi().state === "connected"; }, "connected: " + kvn.route("jitsi"), 20000);
waitFor(function () { return jitsiInput(alice).frames > 10 && settled(alice); },
        "Alice's picture: " + kvn.route("jitsi"), 20000);

kvn.log("meeting media: " + JSON.stringify(jitsi().media.video));
var seen = {file: centre(file), guest: centre(guest), meeting: centre(alice)};
kvn.log("centre pixels: " + JSON.stringify(seen));
expectTrue(apart(seen.guest, seen.file) <= 3, "the guest's picture as the file's: " + JSON.stringify(seen));
expectTrue(apart(seen.meeting, seen.file) <= 3, "the meeting's picture as the file's: " + JSON.stringify(seen));
expectTrue(apart(seen.guest, seen.meeting) <= 3, "the guest's picture as the meeting's: " + JSON.stringify(seen));
// BT.709 reads Y 100, Cb 150, Cr 80 as (12, 119, 144); BT.601 as (21, 128, 142).
expectTrue(apart(seen.file, [12, 119, 144]) <= 5, "BT.709 for an untagged HD picture: " + JSON.stringify(seen.file));

// The receiver reports about Alice's jittered camera.
waitFor(function () {
    return jsonLines("focus.jsonl").some(function (e) {
        return e.kind === "receiver-report" && e.media === "video" && e.jitter > 0;
    });
}, "a receiver report about Alice's camera with jitter", 15000);
var reports = jsonLines("focus.jsonl").filter(function (e) { return e.kind === "receiver-report"; });
kvn.log("receiver reports: " + reports.length + ", jitter of the last video ones: " +
        reports.filter(function (e) { return e.media === "video"; }).slice(-3).map(function (e) {
            return e.jitter;
        }).join(", "));
"one colour, jitter reported";
