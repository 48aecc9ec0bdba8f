// Opening a show of 40 inputs (colours, titles and audio files, so that the
// input list and the Audio Mixer both have a card or strip for most of
// them) does not stall the GUI thread: alternately two shows that share no
// input, then the same show again, while the frame clock's gaps are
// watched and /api is asked from outside every 100 ms
// (show_open_stall.peers.sh, judged by show_open_stall.check.sh); and an
// open while the render thread draws a long frame.
var work = kvn.readFile("work-folder.txt");
var peers = JSON.parse(kvn.readFile("test-peers.json"));
// The /api judge reads the GUI thread's scheduler statistics by this id.
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: peers.http.port}}));
kvn.updateState(JSON.stringify({ui: {basic: false, audioMixerVisible: true}}));
waitFor(function () { return kvn.fileExists("api-times.txt"); }, 10000, "the first /api answer");

var total = 40;
for (var n = 1; n <= total; ++n) {
    var key;
    if (n % 5 === 0)
        key = kvn.addInput("AudioFile", JSON.stringify({path: work + "/tone.wav"}));
    else if (n % 5 === 1)
        key = kvn.addInput("Title");
    else
        key = kvn.addInput("Colour", JSON.stringify({colour: "#" + (0x101010 * (n % 15) + 0x203040).toString(16)}));
    kvn.patchInput(key, JSON.stringify({title: "Show input " + n}));
}
var a = work + "/a.kavr", b = work + "/b.kavr";
expectEqual(kvn.exec("SavePreset", "", a), "", "SavePreset a");
// The second show is the first with every key changed: no card of one
// serves the other.
var text = kvn.readFile(a);
show().inputs.forEach(function (i) { text = text.split(i.key).join(i.key.replace(/.$/, i.key.slice(-1) === "f" ? "e" : "f")); });
kvn.writeFile(b, text);

function strips() { return rects("", "kvn::Strip").length; }
total = show().inputs.length;
waitFor(function () { return rects("", "kvn::InputCard").length === total; }, 10000, "the first show's cards");
var audio = strips();
kvn.log("strips: " + audio);

var apiBefore = kvn.readFile("api-times.txt").split("\n").length;
// Each open is watched twice: as a whole (the engine's part of it, which
// stops and starts the sources, included), and from its answer on, while
// the windows build its cards and strips.
var whole = [], building = [];
[b, a, b, a, a, b].forEach(function (path, i) {
    kvn.frameGapsStart();
    var started = Date.now();
    expectEqual(kvn.exec("OpenPreset", "", path), "", "OpenPreset " + path);
    var answered = Date.now() - started;
    kvn.sleep(40);  // the tick after the answer closes the open's gap
    var opened = kvn.frameGapsOwn();
    kvn.frameGapsStart();
    waitFor(function () { return rects("", "kvn::InputCard").length === total && strips() === audio; }, 10000,
            "the cards of open " + i);
    kvn.sleep(100);  // a few ticks past the last card
    var built = kvn.frameGapsOwn();
    whole.push(Math.max(Number(opened.split(",")[0]), Number(built.split(",")[0])));
    building.push(Number(built.split(",")[0]));
    kvn.log("open " + i + " (" + path + "): answered in " + answered + " ms, built in " + (Date.now() - started) +
            " ms; frame gaps of its own, to the answer " + opened + ", building " + built);
});
kvn.log("longest frame gaps of the GUI thread's own: opens " + whole + "; building " + building);
// Of the GUI thread's own time (less its waits for a processor: on a
// loaded machine those are the scheduler's). While the cards are built:
// within two ticks (40 ms) on an idle machine, five allowed for a busy
// one, where a card costs several times its idle time. The whole open,
// with the engine's stop and start of every source: within 250 ms.
expectTrue(Math.max.apply(null, building) < 100, "the frame clock ran on while the cards were built: " + building);
expectTrue(Math.max.apply(null, whole) < 250, "the frame clock ran on through the opens: " + whole);
// The windows end as a whole rebuild would leave them: a card per input,
// in the show's order, with its number and title.
var cards = rects("", "kvn::InputCard");
var byRow = cards.slice().sort(function (p, q) { return p.y - q.y || p.x - q.x; });
expectEqual(byRow, cards, "the cards in reading order");
var texts = kvn.widgetTexts("");
var at = -1;
show().inputs.forEach(function (i) {
    var next = texts.indexOf(i.title, at + 1);
    expectTrue(next > at, "the card of " + i.title + " after the one before it");
    at = next;
});
expectEqual(strips(), audio, "a strip per audio input");
// The last whole line so far (the file ends in a line break).
kvn.writeFile("open-window.txt", apiBefore + " " + (kvn.readFile("api-times.txt").split("\n").length - 1) + "\n");

// An open while the render thread draws a long frame: the old inputs'
// pictures are let go on that thread after the frame, so the open does not
// wait for it; the same show again shows its still (same key) at once.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var still = kvn.addInput("Image", JSON.stringify({path: work + "/still.png"}));
expectEqual(kvn.exec("Cut", still), "", "Cut to the still");
expectOutput("the still on air", [[960, 540, "#3366CC"]]);
var c = work + "/c.kavr";
expectEqual(kvn.exec("SavePreset", "", c), "", "SavePreset c");
kvn.frameGapsStart();
kvn.stallRender(800);
// Two ticks on, the render thread is inside the long frame.
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, "two ticks", 20000);
expectEqual(kvn.exec("OpenPreset", "", c), "", "OpenPreset c");
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 40; }, "the frames past the long one", 20000);
var longFrame = kvn.frameGapsOwn();
expectTrue(Number(longFrame.split(",")[0]) < 250,
           "the frame clock ran on through an open in a long frame: " + longFrame + " (" + kvn.frameGapsList(50) + ")");
expectOutput("the still after the open", [[960, 540, "#3366CC"]]);
"show open stall ok";
