// A custom input in the real program under Debian's Python and numpy:
// invert.py wired to a red Colour input shows cyan (the saved picture is
// judged by ffmpeg in the check), /custom reports it running near the
// engine's rate, a killed child is reported and replaced 3 s later, a size
// change and a relative CustomSet reach /custom, and an input without a
// script shows its placeholder.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}, ext: {custom: {python: "/usr/bin/python3"}}}));
expectEqual(kvn.route("custom"), "[]", "no custom input yet");
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var key = kvn.addInput("Custom", JSON.stringify({params: {
    script: "example:invert.py", assign: {"video:cam": "in:" + red},
    controls: [{name: "speed", type: "slider", min: 0, max: 1, step: 0.25, default: 0.5}]}}));
function custom(k) {
    return JSON.parse(kvn.route("custom")).filter(function (i) { return i.key === (k || key); })[0];
}
function number(k) { return show().inputs.filter(function (i) { return i.key === k; })[0].number; }
function pixel(k, x, y) { return kvn.viewPixels("Input " + number(k), x + "," + y); }
function near(rgb, want) {
    var c = rgb.split(",").map(Number);
    return want.every(function (v, i) { return Math.abs(c[i] - v) <= 24; });
}
function expectPicture(k, x, y, want, what, ms) {
    try {
        waitFor(function () { return near(pixel(k, x, y), want); }, what, ms || 20000);
    } catch (e) {
        throw new Error(e.message + ": " + pixel(k, x, y) + " " + JSON.stringify(custom(k)));
    }
}

waitFor(function () { return custom().state === "running"; }, "the script runs", 20000);
expectEqual(custom().ports.map(function (p) { return p.name + ":" + p.source; }), ["cam:in:" + red], "the wired port");
expectPicture(key, 320, 180, [0, 255, 255], "the negative of red");
expectTrue(kvn.saveView("Input " + number(key), "inverted.png"), "the picture saved for the judge");
waitFor(function () { return custom().fps > 0.6 * kvn.fps(); }, "frames at about the engine's rate", 10000);
kvn.log("custom fps " + custom().fps + " engine " + kvn.fps() + ", " + custom().width + "x" + custom().height);
expectEqual([custom().width, custom().height], [320, 180], "half the production size");

// A relative change, rounded to the slider's step.
expectEqual(kvn.exec("CustomSet", key, "speed+=0.3"), "", "CustomSet speed+=0.3");
waitFor(function () { return custom().controls.filter(function (c) { return c.name === "speed"; })[0].value === 0.75; },
        "the slider at 0.75", 5000);

// A new size mid-run: a new layout, the script keeps running.
kvn.patchInput(key, JSON.stringify({source: {params: {size: "Quarter"}}}));
waitFor(function () { return custom().width === 160 && custom().state === "running"; }, "the quarter size", 10000);

// The child killed from outside.
var pid = kvn.hook("custom.kill", key);
expectTrue(Number(pid) > 0, "a child to kill: " + pid);
waitFor(function () { return /^Python stopped.*\(see the log\)\.$/.test(custom().error); }, "the loss reported", 5000);
var lost = Date.now();
waitFor(function () { return custom().state === "running"; }, "a new child", 15000);
var took = Date.now() - lost;
kvn.log("new child after " + took + " ms");
expectTrue(took > 2000, "the new child waits its 3 s: " + took);
expectTrue(kvn.hook("custom.kill", "nobody") === "0", "no child for an unknown key");

// An input without a script: its placeholder's red band and dark body.
var empty = kvn.addInput("Custom", JSON.stringify({params: {}}));
waitFor(function () { return custom(empty).error === "No script chosen"; }, "no script chosen", 20000);
expectPicture(empty, 320, 8, [0x8B, 0, 0], "the placeholder's band");
expectPicture(empty, 320, 300, [0x14, 0x17, 0x1C], "the placeholder's body");
expectTrue(kvn.saveView("Input " + number(empty), "placeholder.png"), "the placeholder saved");
expectEqual(JSON.parse(kvn.route("custom")).map(function (i) { return i.key; }), [key, empty],
            "both inputs listed in order");
"custom input ok";
