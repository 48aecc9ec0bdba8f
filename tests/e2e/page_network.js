// peers: http
// time-limit: 420
// Pages from the network drawn by their page host, judged from outside:
// eight still pages of the http peer and eight animated ones each show
// after AddInput, three in a preset after its open, each first picture drawn
// before any other page's next one (the host counts the others' pictures
// drawn while it waited: none), and Cut to each puts it on air; the time to
// each is said (on an idle machine within 2 s). A still page gives at
// most 5 pictures once drawn (its engine's rare repaints), alone or beside
// seven others, while 250 frames are drawn (what they cost of a core, the program and all below it from
// /proc, and of the GUI thread is said; bench.browser measures it); a
// change a page makes
// reaches its picture as fast as a page from a file's (p50 within 20 ms of
// it, in the same run); the page's render process has IPC, PID and mount
// namespaces of its own and its seccomp filter.
var base = JSON.parse(kvn.readFile("peers.json")).http.url;
var work = kvn.readFile("work-folder.txt");
var program = kvn.readFile("/proc/self/stat").split(" ")[0];
kvn.writeFile("program-pid.txt", program);
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var colours = ["FF0000", "00C800", "0000FF", "FFFF00", "FF00FF", "00FFFF", "FF8000", "8000FF"];
var hz = 100;  // clock ticks a second (USER_HZ)

// The tree's and the GUI thread's ticks, read from outside.
var asked = 0;
function cpu() {
    var n = ++asked;
    kvn.writeFile("cpu-ask-" + n, "1");
    waitFor(function () { return kvn.fileExists("cpu-" + n); }, "the processor time " + n, 10000);
    var read = JSON.parse(kvn.readFile("cpu-" + n));
    read.at = Date.now();
    return read;
}
// Percent of one core over a window of `ms`: the tree's and the GUI thread's.
function costOver(ms) {
    var a = cpu();
    kvn.sleep(ms);
    var b = cpu();
    var seconds = (b.at - a.at) / 1000;
    return {tree: (b.tree - a.tree) / hz / seconds * 100, gui: (b.gui - a.gui) / hz / seconds * 100};
}
// The page's first picture since its load, as its host told it: drawn
// before any other page's next one.
function judgeFirst(key, ms, what) {
    var told = null;
    waitFor(function () { told = JSON.parse(kvn.hook("browser.pageHost", key)); return told.firstPictureMs >= 0; },
            what + ": its host's word of its first picture", 10000);
    kvn.log(what + " showed after " + ms + " ms (drawn " + told.firstPictureMs + " ms after its load)");
    expectEqual(told.firstPictureBehind, 0, what + ": the other pages' pictures drawn while its first waited");
}
function pixel(key, point) { return kvn.viewPixels("Input " + input(key).number, point).split(",").map(Number); }
// Adds the page by the API's AddInput and waits for its colour at `point`.
function addShown(page, colour, point, what) {
    var started = Date.now();
    expectEqual(kvn.exec("AddInput", "", "Browser|" + base + page), "", "AddInput " + page);
    var key = show().inputs[show().inputs.length - 1].key;
    waitFor(function () { return nearHex(pixel(key, point), colour, 40); }, what + ": " + pixel(key, point), 60000);
    judgeFirst(key, Date.now() - started, what);
    return key;
}
function onAir(key, colour, point, what) {
    expectEqual(kvn.exec("Cut", key), "", "Cut " + what);
    waitFor(function () { return nearHex(kvn.viewPixels("output", point).split(",").map(Number), colour, 40); },
            what + " on air: " + kvn.viewPixels("output", point), 20000);
}

var idle = costOver(5000);
kvn.log("idle: the tree " + idle.tree.toFixed(1) + " %, the GUI thread " + idle.gui.toFixed(1) + " %");
var still = [addShown("still0.html", colours[0], "960,540", "still page 0")];
picturesSettled(still[0], "still page 0");  // its start's pictures in
// A still page draws next to nothing once shown (a moving one gives a
// picture a frame).
var alone = picturesOver(still[0], 250);
kvn.log("a still page's pictures over 250 frames: " + alone);
expectTrue(alone <= 5, "the pictures of a still page over 250 frames: " + alone);
var one = costOver(5000);
kvn.log("one still page: the tree " + one.tree.toFixed(1) + " %, the GUI thread " + one.gui.toFixed(1) + " %");
for (var n = 1; n < 8; ++n)
    still.push(addShown("still" + n + ".html", colours[n], "960,540", "still page " + n));
still.forEach(function (key, n) { picturesSettled(key, "still page " + n); });
var before = still.map(sourcePictures);
kvn.renderGapsStart();
waitForFrames(250, "250 frames beside eight still pages");
still.forEach(function (key, n) {
    var drawn = sourcePictures(key) - before[n];
    expectTrue(drawn <= 5, "the pictures of still page " + n + " beside seven others over 250 frames: " + drawn);
});
var eight = costOver(5000);
kvn.log("eight still pages: the tree " + eight.tree.toFixed(1) + " %, the GUI thread " + eight.gui.toFixed(1) + " %");
still.forEach(function (key, n) { onAir(key, colours[n], "960,540", "still page " + n); });

// The render process of a page from the network, read from outside.
var renderer = 0;
waitFor(function () { renderer = JSON.parse(kvn.hook("browser.pageHost", still[0])).renderer; return renderer > 0; },
        "the page's render process", 10000);
kvn.writeFile("host-pid", String(renderer));
waitFor(function () { return kvn.fileExists("host-ns"); }, "the render process's namespaces", 10000);
var facts = {};
kvn.readFile("host-ns").split(" ").slice(2).forEach(function (word) { facts[word.split("=")[0]] = word.split("=")[1].split(","); });
["ipc", "pid", "mnt"].forEach(function (kind) {
    expectTrue(facts[kind][0] !== facts[kind][1], "the render process's " + kind + " namespace: " + facts[kind]);
});
expectTrue(/\nSeccomp:\t2\n/.test(kvn.readFile("/proc/" + renderer + "/status")), "the render process's seccomp filter");
expectTrue(facts.uid.every(function (id) { return id !== "0"; }), "the render process runs as no root: " + facts.uid);

// A change a page makes reaches its picture: a page from the network
// beside one from a file, in turns.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var fromNetwork = kvn.addInput("Browser", JSON.stringify({path: base + "motion.html"}));
var fromFile = kvn.addInput("Browser", JSON.stringify({path: "file://" + work + "/motion/motion.html"}));
[fromNetwork, fromFile].forEach(function (key) {
    kvn.watchView("Input " + input(key).number, true);
    waitFor(function () { return nearHex(pixel(key, "960,540"), "202020", 24); }, "the motion page " + key, 60000);
});
var shades = ["FF0000", "0000FF"], times = {};
times[fromNetwork] = [];
times[fromFile] = [];
for (var turn = 0; turn < 30; ++turn) {
    var key = turn % 2 ? fromFile : fromNetwork, shade = shades[Math.floor(turn / 2) % 2];
    var started = Date.now();
    expectEqual(kvn.exec("BrowserExecuteScript", key, "paint('#" + shade + "')"), "", "paint");
    while (!nearHex(pixel(key, "100,100"), shade, 40)) {
        if (Date.now() - started > 10000)
            throw new Error("the change of " + key + " never showed: " + pixel(key, "100,100"));
        kvn.sleep(2);
    }
    times[key].push(Date.now() - started);
}
function median(list) { var s = list.slice().sort(function (a, b) { return a - b; }); return s[Math.floor(s.length / 2)]; }
kvn.log("motion p50: " + median(times[fromNetwork]) + " ms from the network, " + median(times[fromFile]) +
        " ms from a file (" + times[fromNetwork] + " / " + times[fromFile] + ")");
expectTrue(median(times[fromNetwork]) <= median(times[fromFile]) + 20, "a page from the network's motion p50");

// Eight animated pages.
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var animated = [];
for (var a = 0; a < 8; ++a)
    animated.push(addShown("anim" + a + ".html", colours[a], "480,540", "animated page " + a));
animated.forEach(function (key, n) { onAir(key, colours[n], "480,540", "animated page " + n); });

// Three in a preset.
var opened = Date.now();
expectEqual(kvn.exec("OpenPreset", "", work + "/presets/three.kavr"), "", "the preset opened");
["p0", "p1", "p2"].forEach(function (key, n) {
    waitFor(function () { return input(key) && nearHex(pixel(key, "960,540"), colours[n], 40); },
            "the preset's page " + key, 60000);
    judgeFirst(key, Date.now() - opened, "the preset's page " + key);
});
["p0", "p1", "p2"].forEach(function (key, n) { onAir(key, colours[n], "960,540", "the preset's page " + key); });
"page network ok";
