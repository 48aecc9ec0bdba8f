// The monitors' instruments on the real program: the master meter lit by
// the -18 dBFS test tone and its live tool tip, the GRID 3 guides over a
// black Preview, a waveform scope in place of a white Preview, the blinking
// fade-to-black banner on Output (on in some of three snapshots 500 ms
// apart, off in others), the trigger badge on a card, the transport
// rows' times and the Output row without its buttons, and the frame probes
// (a render stall, a busy GUI thread, timed read-backs). Pixels of the
// snapshots are judged by ffmpeg after the run (the check script for the
// guide line and the banner, which may show in either of two snapshots).
function inside(r, outer) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}
function at(x, y) {
    return Math.round(x) + "," + Math.round(y);
}
// The main window saved as `png` once its pixels at `points` pass `ready`
// (given their [r, g, b]): a monitor draws its picture a frame or more after
// the state changed, and the file judged is the picture that passed.
function snapshotWhen(png, points, ready, what) {
    var last = "";
    try {
        waitFor(function () {
            last = kvn.windowPixels("", points.join(";"), png);
            return ready(last.split(";").map(function (item) { return item.split(",").map(Number); }));
        }, what);
    } catch (e) {
        throw new Error(e.message + ": " + last);
    }
}
// The five points of a row around x, where the judge looks for the guide.
function strip(x, y) {
    var points = [];
    for (var dx = -2; dx <= 2; ++dx)
        points.push(at(x + dx, y));
    return points;
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var black = kvn.addInput("Colour", '{"colour":"#000000"}');
var white = kvn.addInput("Colour", '{"colour":"#FFFFFF"}');
var trig = kvn.addInput("Colour", '{"colour":"#000000"}');
kvn.patchInput(trig, '{"title":"Triggered","triggers":[{"trigger":"OnTransitionIn","function":"Cut","enabled":true}]}');
kvn.exec("PreviewInput", black);
kvn.exec("Cut", white);

// The monitors are read once they show the cut: white on Output, black on Preview.
var views = [];
function monitorsShowTheCut() {
    views = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return r.w > 300; });
    if (views.length !== 2)
        return false;
    views.sort(function (a, b) { return a.x - b.x; });
    var c = kvn.windowPixels("", at(views[0].x + views[0].w / 2, views[0].y + views[0].h / 2) + ";" +
                                 at(views[1].x + views[1].w / 2, views[1].y + views[1].h / 2)).split(";");
    return nearHex(c[0].split(",").map(Number), "000000", 10) && nearHex(c[1].split(",").map(Number), "FFFFFF", 40);
}
try {
    waitFor(monitorsShowTheCut, "the monitors showing the cut");
} catch (e) {}
expectEqual(views.length, 2, "two monitors");
var preview = views[0], output = views[1];

// --- The master meter with the test tone on the master ---
expectEqual(kvn.exec("AudioTestTone", "", "M,Tone"), "", "AudioTestTone");
var meters = rects(kvn.widgetRects("", "kvn::MasterMeter"));
expectEqual(meters.length, 1, "only the master meter shows while the controls stand between the monitors");
var meter = meters[0];
var tip = "";
try {
    waitFor(function () {
        tip = kvn.tooltipAt("", meter.x + 2, meter.y + Math.floor(meter.h / 2));
        return tip === "Master   L -18.0 dB   R -18.0 dB";
    }, "the tone on the meter");
} catch (e) {}
expectEqual(tip, "Master   L -18.0 dB   R -18.0 dB", "the master meter's tool tip");
snapshotWhen("meter.png", [at(meter.x + 2, meter.y + meter.h / 2), at(meter.x + 8, meter.y + meter.h / 2)],
             function (c) { return nearHex(c[0], "00C000", 16) && nearHex(c[1], "00C000", 16); }, "the lit meter");
kvn.log("expect-pixel meter.png " + at(meter.x + 2, meter.y + meter.h / 2) + " #00C000 16");
kvn.log("expect-pixel meter.png " + at(meter.x + 8, meter.y + meter.h / 2) + " #00C000 16");
kvn.log("expect-pixel meter.png " + at(meter.x + 2, meter.y + meter.h * 0.3) + " #000000 8");
kvn.exec("AudioTestTone", "", "M,Off");

// --- GRID 3 over the black Preview; a grid too large draws nothing ---
kvn.updateState('{"ui":{"safeArea":"GRID 3"}}');
snapshotWhen("grid.png", strip(preview.x + preview.w / 3, preview.y + preview.h / 2), function (c) {
    return c.some(function (p) { return p.every(function (v) { return v >= 170 && v <= 230; }); });
}, "the grey guide");
kvn.log("guide-line grid.png " + at(preview.x + preview.w / 3, preview.y + preview.h / 2));
kvn.log("expect-pixel grid.png " + at(preview.x + preview.w / 6, preview.y + preview.h / 2) + " #000000 8");
kvn.updateState('{"ui":{"safeArea":"GRID 99999999999"}}');
snapshotWhen("nogrid.png", strip(preview.x + preview.w / 3, preview.y + preview.h / 2), function (c) {
    return c.every(function (p) { return nearHex(p, "000000", 8); });
}, "the guide gone");
kvn.log("expect-pixel nogrid.png " + at(preview.x + preview.w / 3, preview.y + preview.h / 2) + " #000000 8");
kvn.updateState('{"ui":{"safeArea":"None"}}');

// --- A luma waveform in place of a white Preview: a black field with a line at the top ---
// White on Preview first, so that the black judged is the scope's, not the
// black input's left from before.
kvn.exec("PreviewInput", white);
var previewCentre = at(preview.x + preview.w / 2, preview.y + preview.h / 2);
snapshotWhen("white.png", [previewCentre], function (c) { return nearHex(c[0], "FFFFFF", 40); }, "white on Preview");
kvn.updateState('{"ui":{"waveform":"Waveform Y"}}');
snapshotWhen("scope.png", [previewCentre], function (c) { return nearHex(c[0], "000000", 10); }, "the scope's black field");
kvn.log("expect-pixel scope.png " + at(preview.x + preview.w / 2, preview.y + preview.h / 2) + " #000000 10");
kvn.updateState('{"ui":{"waveform":"Foo"}}');  // an unknown mode draws the luma waveform
kvn.sleep(300);
kvn.updateState('{"ui":{"waveform":"None"}}');
kvn.exec("PreviewInput", black);

// --- Fade to black: the banner blinks on the Output monitor ---
kvn.updateSettings('{"alerts":{"ftb":true}}');
kvn.exec("FadeToBlack");
kvn.sleep(1500);
expectTrue(kvn.snapshotWindow("", "ftb1.png"), "first banner snapshot");
kvn.sleep(500);
expectTrue(kvn.snapshotWindow("", "ftb2.png"), "second banner snapshot");
kvn.sleep(500);
expectTrue(kvn.snapshotWindow("", "ftb3.png"), "third banner snapshot");
var bannerHeight = Math.min(Math.max(Math.floor(output.h / 12), 18), 34);
kvn.log("banner ftb1.png ftb2.png ftb3.png " + at(output.x + Math.floor(output.w / 10) + 4, output.y + 6 + bannerHeight / 2));
kvn.exec("FadeToBlack");
waitFor(function () { return show().fadeToBlack === false; }, "fade to black off");

// --- The trigger badge on the card of the input with a trigger ---
var cards = rects(kvn.widgetRects("", "kvn::InputCard"));
expectEqual(cards.length, 3, "three cards");
var card = cards[2];
var cardViews = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return inside(r, card); });
expectEqual(cardViews.length, 1, "the card's picture");
expectTrue(kvn.snapshotWindow("", "badge.png"), "badge snapshot");
kvn.log("expect-pixel badge.png " + at(cardViews[0].x + 5, cardViews[0].y + 15) + " #0A8F2F 16");
kvn.log("expect-pixel badge.png " + at(cardViews[0].x + 30, cardViews[0].y + 15) + " #000000 8");

// --- Transport rows: a Video input's times, and the Output row without buttons ---
var clip = kvn.readFile("work-folder.txt") + "/clip.mp4";
var video = kvn.addInput("Video", JSON.stringify({path: clip}));
kvn.exec("PreviewInput", video);
// The file's report: its length is known once it is open.
waitFor(function () { return input(video).duration > 1000; }, 15000, "the clip's report");
expectEqual(kvn.exec("SetPosition", video, "30000"), "", "SetPosition");
kvn.patchInput(video, '{"markOut":90000}');
// The row's text follows the state on the GUI thread's next update.
function previewTimeShows(text) {
    try {
        waitFor(function () { return kvn.widgetProperty("", "previewTime", "text") === text; }, text);
    } catch (e) {}
    return kvn.widgetProperty("", "previewTime", "text");
}
expectEqual(previewTimeShows("00:00:30 / 00:02:00 / 00:01:00"), "00:00:30 / 00:02:00 / 00:01:00", "the Preview time");
kvn.patchInput(video, '{"markOut":0}');
expectEqual(previewTimeShows("00:00:30 / 00:02:00 / 00:01:30"), "00:00:30 / 00:02:00 / 00:01:30", "mark out 0: to the end");
kvn.exec("Cut", video);
// Buttons of the Output row (-1 while there is no row).
function outputRowButtons() {
    var outputRow = rects(kvn.widgetRect("", "outputTransport"))[0], n = 0;
    if (outputRow === undefined)
        return -1;
    ["Restart", "Play / Pause", "Loop"].forEach(function (tipText) {
        n += rects(kvn.tipButtons("", tipText)).filter(function (r) { return inside(r, outputRow); }).length;
    });
    return n;
}
// The buttons show under Output by default: the setting is judged on their
// going, not on a row that was not built yet.
try {
    waitFor(function () { return outputRowButtons() > 0; }, "the Output row's buttons by default");
} catch (e) {}
kvn.log("Output row buttons by default: " + outputRowButtons());
kvn.updateSettings('{"options":{"videoControlsUnderOutput":false}}');
try {
    waitFor(function () { return outputRowButtons() === 0; }, "the Output row's buttons gone");
} catch (e) {}
var row = rects(kvn.widgetRect("", "outputTransport"))[0];
expectTrue(row !== undefined, "the Output row");
["Restart", "Play / Pause", "Loop"].forEach(function (tipText) {
    var inRow = rects(kvn.tipButtons("", tipText)).filter(function (r) { return inside(r, row); });
    expectEqual(inRow.length, 0, "no " + tipText + " button under Output");
});
expectEqual(kvn.widgetProperty("", "outputPositionBar", "visible"), "true", "the Output bar stays");
var outputTime = kvn.widgetProperty("", "outputTime", "text");
expectTrue(/^00:00:3\d \/ 00:02:00 \/ 00:01:\d\d$/.test(outputTime), "the Output time: " + outputTime);

// --- Settings a user could have broken: the centre meter still reads ---
kvn.updateSettings('{"ext":{"monitors":"Solo"}}');
kvn.updateSettings('{"options":{"transitionDisplay":{"visible":false}}}');
try {
    waitFor(function () { return rects(kvn.widgetRects("", "kvn::MasterMeter")).length === 2; }, "two meters");
} catch (e) {}
expectEqual(rects(kvn.widgetRects("", "kvn::MasterMeter")).length, 2, "both meters beside the pictures");
kvn.updateSettings('{"ext":{"monitors":{"centreMeter":"Headphones"}}}');
var centre, centreTip = "";
try {
    waitFor(function () {
        centre = rects(kvn.widgetRects("", "kvn::MasterMeter")).filter(function (r) { return r.x < output.x; })[0];
        centreTip = centre === undefined ? "" : kvn.tooltipAt("", centre.x + 5, centre.y + 30);
        return centreTip.indexOf("Preview: ") === 0;
    }, "the centre meter on Headphones");
} catch (e) {}
expectTrue(centre !== undefined, "the centre meter");
expectTrue(centreTip.indexOf("Preview: ") === 0, "Headphones reads as Preview");
kvn.updateSettings('{"options":{"transitionDisplay":{"visible":true}}}');

// --- Frame probes ---
kvn.renderGapsStart();
kvn.sleep(300);
kvn.stallRender(100);
kvn.sleep(600);
var gaps = kvn.renderGapsList(50).split(" ").filter(function (item) { return item !== ""; });
expectTrue(gaps.some(function (item) { return Number(item.split("+")[1].split("/")[0]) >= 95; }),
           "a render gap of 95 ms or more: " + gaps.join(" "));
expectTrue(kvn.renderClock() > 800, "the render clock runs");
expectTrue(kvn.renderGaps().split(",").length === 4, "renderGaps: " + kvn.renderGaps());
kvn.frameGapsStart();
kvn.sleep(200);
kvn.blockGui(250);
kvn.sleep(200);
var frameGaps = kvn.frameGaps().split(",").map(Number);
expectTrue(frameGaps[0] >= 240 && frameGaps[1] > 3, "the busy GUI thread shows in frameGaps: " + kvn.frameGaps());
expectEqual(kvn.captureNowStats(0), "0,0,0.0,0.0", "no read-back asked");
// Each read-back waits at most 40 ms for its frame: on a loaded machine a few come late and count as failed.
var stats = kvn.captureNowStats(30, 640).split(",").map(Number);
expectTrue(stats[0] + stats[1] === 30 && stats[0] >= 24 && stats[2] > 0 && stats[3] >= stats[2],
           "30 timed read-backs: " + stats.join(","));
var log = JSON.parse(kvn.renderLog(1));
expectTrue(log.length > 10 && log[0].t < 0 && log[1].interval > 0, "the render log: " + log.length);
var number = String(show().inputs.filter(function (i) { return i.key === white; })[0].number);
var byNumber = kvn.sourceStats(number);
expectTrue(JSON.parse(byNumber).serial > 0, "a Colour input's statistics: " + byNumber);
expectEqual(kvn.sourceStats(white).replace(/"serial":\d+/, ""), byNumber.replace(/"serial":\d+/, ""), "by key");
kvn.patchInput(white, '{"title":"Whitey"}');
expectEqual(JSON.stringify(Object.keys(JSON.parse(kvn.sourceStats("Whitey")))),
            JSON.stringify(Object.keys(JSON.parse(byNumber))), "by title");
expectEqual(kvn.sourceStats("nope"), "{}", "an unknown input");
expectEqual(kvn.rendererDroppedParts("nope"), "0 0", "an unknown input drops nothing");
expectEqual(kvn.frameQueueSavable("nope"), 0, "nor could a queue save any");
expectTrue(kvn.fps() > 0, "the measured rate");
"monitor instruments ok";
