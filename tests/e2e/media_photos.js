// A Photos input of a folder of five pictures (red, green, blue, yellow,
// white): "SelectIndex" 3 with "Fade" over 1000 ms blends red into blue
// over about a second; "Cut" changes at
// once; with a slide time of 1 s the slides advance every second. A
// Photos input of a large picture in a folder of 40,000 names is listed
// and decoded beside the GUI thread: the frame clock runs on while it loads
// and while its SlideShow window fills.
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function centre() {
    return kvn.outputPixels("960,540").split(",").map(Number);
}
function near(rgb, want, tolerance) {
    return Math.abs(rgb[0] - want[0]) <= tolerance && Math.abs(rgb[1] - want[1]) <= tolerance &&
           Math.abs(rgb[2] - want[2]) <= tolerance;
}
// Polled every 20 ms and timed by the clock: "at once" is measured here.
function waitFor(test, ms, what) {
    for (var start = Date.now(); Date.now() - start <= ms; kvn.sleep(20)) {
        if (test())
            return;
    }
    throw new Error("waited " + ms + " ms for " + what);
}

var work = kvn.readFile("work-folder.txt");
var photos = kvn.addInput("Photos", JSON.stringify({path: work + "/photos"}));
kvn.exec("Cut", photos);
waitFor(function () { return near(centre(), [255, 0, 0], 8); }, 3000, "the first picture");
kvn.exec("SetPictureEffect", photos, "Fade");
kvn.exec("SetPictureEffectDuration", photos, "1000");

// The fade, watched from outside: every sample between the last red and the
// first blue is a blend of the two, blue never falls back, and the blend
// lasts about the 1000 ms asked for. The start is taken from the pictures,
// not from the call, so a loaded machine's late first tick does not count.
kvn.exec("SelectIndex", photos, "3");
var t0 = Date.now();
var lastRed = 0, firstBlue = -1, firstBlueRead = -1, blends = 0, previousBlue = 0, seen = [];
while (firstBlue < 0 && Date.now() - t0 < 4000) {
    var before = Date.now() - t0;
    var rgb = centre();
    seen.push(before + ":" + rgb[2]);
    check(rgb[2] + 12 >= previousBlue, "the blend fell back to red: " + rgb.join(",") + " after blue " + previousBlue);
    previousBlue = rgb[2];
    if (near(rgb, [255, 0, 0], 8)) {
        lastRed = before;
    } else if (near(rgb, [0, 0, 255], 8)) {
        firstBlue = before;
        firstBlueRead = Date.now() - t0;
    } else {
        check(Math.abs(rgb[0] + rgb[2] - 255) <= 12 && rgb[1] <= 12, "a blend of red into blue: " + rgb.join(","));
        ++blends;
    }
    kvn.sleep(20);
}
kvn.log("photos: red until " + lastRed + " ms, blue from " + firstBlue + " ms, " + blends + " blends between (ms:blue " + seen.join(" ") + ")");
check(firstBlue >= 0, "blue within 4 s of the fade");
check(blends >= 1, "a fade, not a cut: no blend between red and blue");
// Blue shows no sooner than half the fade's length after the last red was
// asked for (a busy machine's read-back may hand out a picture some ticks
// old), and a stalled tick or two after the full length at most.
check(firstBlueRead - lastRed >= 500 && firstBlue - lastRed <= 1800,
      "a fade of about 1000 ms: red until " + lastRed + ", blue from " + firstBlue);
kvn.hook("snapshotPng", "photos-blue.png");
kvn.log("expect-pixel photos-blue.png 960,540 #0000FF 8");

// A cut: the next picture at once.
kvn.exec("SetPictureEffect", photos, "Cut");
kvn.exec("SelectIndex", photos, "4");
waitFor(function () { return near(centre(), [255, 255, 0], 8); }, 500, "yellow at once");

// One slide a second while playing. Each change is known to lie between
// two polls of the state.
kvn.exec("SetPictureTransition", photos, "1");
kvn.exec("Play", photos);
var changes = [];
var last = input(photos).selectedIndex;
var start = Date.now();
var polled = 0;
while (Date.now() - start < 3800) {
    var now = input(photos).selectedIndex;
    var at = Date.now() - start;
    if (now !== last) {
        changes.push([polled, at]);
        last = now;
    }
    polled = at;
    kvn.sleep(20);
}
kvn.log("photos: slides changed within " + changes.map(function (c) { return c.join("-"); }).join(", ") + " ms");
// Three changes (a fourth when a loaded machine held the last poll back).
check(changes.length === 3 || changes.length === 4, "three changes in 3.8 s, got " + changes.length);
// The k-th change is due k seconds after Play: never early, and late by no
// more than a loaded machine's stalled ticks (the engine's clock catches up).
for (var k = 1; k <= changes.length; ++k)
    check(changes[k - 1][1] >= 1000 * k - 100 && changes[k - 1][0] <= 1000 * k + 500,
          "change " + k + " about " + k + " s after Play: " + JSON.stringify(changes));
check(last === (3 + changes.length) % 5, "from yellow (4th) on: white, red, green; at " + last);

// The large picture: listed, decoded and letterboxed beside the GUI thread.
kvn.exec("Pause", photos);
kvn.frameGapsStart();
// Two ticks on, the gaps are measured from a tick.
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, 20000, "two ticks");
var large = kvn.addInput("Photos", JSON.stringify({path: work + "/large"}));
kvn.exec("Cut", large);
waitFor(function () { return input(large).width === 6000; }, 20000, "the large picture's size");
// Made and handed on: the input's feed holds it. Asked of the feed, not of
// the Output's pixels, whose read-back the script's own call waits for on
// this thread (on busy cores, the render thread's upload of the picture):
// that wait is the harness's, not a gap of the program's.
waitFor(function () { return JSON.parse(kvn.sourceStats(large)).serial > 0; }, 20000, "the large picture made");
var ticks = Number(kvn.frameGapsOwn().split(",")[1]);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > ticks + 10; }, 20000, "ten ticks past it");
var own = kvn.frameGapsOwn().split(",").map(Number);
kvn.log("photos: the frame clock while the large picture loaded: " + kvn.frameGapsOwn() + " (" + kvn.frameGapsList(50) + ")");
check(own[0] < 150, "the frame clock ran on while the large picture loaded: " + kvn.frameGapsOwn());
// Its noise, letterboxed, reads grey (the slides before it are pure colours).
waitFor(function () {
    var rgb = centre();
    return rgb[1] > 60 && rgb[1] < 200 && Math.abs(rgb[0] - rgb[1]) < 40 && Math.abs(rgb[2] - rgb[1]) < 40;
}, 20000, "the large picture on air");

// Its SlideShow window lists the folder and fills 40,001 thumbnails while
// the frame clock runs on.
kvn.exec("PreviewInput", large);
kvn.frameGapsStart();
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= 3; }, 20000, "two ticks");
kvn.openDialog("slideShowSettings");
waitFor(function () { return kvn.windows().split("|").indexOf("SlideShow Settings - large") >= 0; }, 20000,
        "the SlideShow window");
ticks = Number(kvn.frameGapsOwn().split(",")[1]);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > ticks + 100; }, 20000, "100 ticks past it");
own = kvn.frameGapsOwn().split(",").map(Number);
kvn.log("photos: the frame clock while the window filled: " + kvn.frameGapsOwn() + " (" + kvn.frameGapsList(50) + ")");
check(own[0] < 150, "the frame clock ran on while the window filled: " + kvn.frameGapsOwn());
"ok";
