// cores: 2
// Opening a show of twelve inputs (four 1080p clips, a still, two titles,
// a tone, colours and blanks) on two cores beside a CPU hog
// (show_open_api.peers.sh): alternately two shows that share no input, so
// that every source of one stops and every source of the other starts,
// each asked for by a caller outside, while /api is asked from outside
// every 100 ms; show_open_api.check.sh judges each answer's own time. The
// script only waits on files meanwhile.
var work = kvn.readFile("work-folder.txt");
startApiJudge();
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
function add(type, source) { return kvn.addInput(type, JSON.stringify(source || {})); }
["flash_beep.mp4", "overlay0.mp4", "overlay120.mp4", "overlay240.mp4"].forEach(function (clip) {
    kvn.exec("LoopOn", add("Video", {path: work + "/" + clip}));
});
add("Image", {path: work + "/still.png"});
add("Title");
add("Title");
add("AudioFile", {path: work + "/tone.wav"});
add("Colour", {colour: "#204060"});
add("Colour", {colour: "#602040"});
add("Blank");
add("Blank");
expectEqual(show().inputs.length, 12, "twelve inputs");
var a = work + "/a.kavr", b = work + "/b.kavr";
expectEqual(kvn.exec("SavePreset", "", a), "", "SavePreset a");
// The second show is the first with every key changed: no source of one
// serves the other.
var text = kvn.readFile(a);
show().inputs.forEach(function (i) { text = text.split(i.key).join(i.key.replace(/.$/, i.key.slice(-1) === "f" ? "e" : "f")); });
kvn.writeFile(b, text);

function answers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
kvn.writeFile("load-start", "now");
// Every request is handed to the caller before the judged part begins: a
// file the script writes is flushed to the disk on the GUI thread, which
// is the harness's time, not the program's. The caller sends each 0.3 s
// after the answer to the one before.
var shows = [b, a, b, a, b, a];
shows.forEach(function (path, n) {
    kvn.writeFile("ask-" + (n + 1), "get Function=OpenPreset&Value=" + encodeURIComponent(path));
});
var from = answers() + 1;
shows.forEach(function (path, n) {
    waitFor(function () { return kvn.fileExists("answer-" + (n + 1)); }, "the answer to open " + n, 20000);
});
// The last open's cards and strips are built by the time three more
// answers came.
var marked = answers();
waitFor(function () { return answers() >= marked + 3; }, "/api answers after the opens", 10000);
kvn.writeFile("open-window.txt", from + " " + answers() + "\n");
shows.forEach(function (path, n) {
    var answer = kvn.readFile("answer-" + (n + 1));
    kvn.log("open " + n + ": " + answer);
    expectTrue(/^200 /.test(answer), "open " + n + ": " + answer);
});
// Each open put its own show in place, its clips opened.
expectEqual(show().presetPath, a, "the last show opened");
expectEqual(show().inputs.filter(function (i) { return i.type === "Video" && i.duration > 1000; }).length, 4,
            "its four clips open");
"show open api ok";
