// A Photos input of a folder of five pictures (red, green, blue, yellow,
// white): "SelectIndex" 3 with "Fade" over 1000 ms blends red into blue
// (half way after 500 ms) and shows blue after 1100 ms; "Cut" changes at
// once; with a slide time of 1 s the slides advance every second.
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

// The fade: sampled at about 500 ms, judged at the time of the sample.
kvn.exec("SelectIndex", photos, "3");
var t0 = Date.now();
kvn.sleep(480);
var before = Date.now() - t0;
var mid = centre();
var after = Date.now() - t0;
kvn.log("photos: blend " + mid.join(",") + " read between " + before + " and " + after + " ms");
var lo = 255 * Math.max(before - 120, 0) / 1000, hi = 255 * after / 1000;  // a few ticks of read-back lag
check(mid[2] >= lo - 12 && mid[2] <= hi + 12 && Math.abs(mid[0] + mid[2] - 255) <= 12 && mid[1] <= 12,
      "the half-way blend of red into blue: " + mid.join(","));
while (Date.now() - t0 < 1100)
    kvn.sleep(20);
// Blue from 1100 ms on; a loaded machine may show it a few ticks late.
waitFor(function () { return near(centre(), [0, 0, 255], 8); }, 500, "blue after 1100 ms: " + centre().join(","));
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
"ok";
