// The Add Input dialog's pages of made and called inputs in the running
// program: Colour (a colour picked in the colour dialog, colour bars,
// transparent), Web Browser (the http peer's red page; a bare host), Video
// Delay (its estimate and source), Instant Replay (its capacity over a fixed
// free byte count, its two channels), a Title from the gallery and a Video
// Call. Judged outside: pixels of saved outputs, tesseract on enlarged
// pictures of the pages, jq on the saved preset (input_select_pages.check.sh).
// peers: http
// time-limit: 240
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function inputs() { return JSON.parse(kvn.state()).inputs; }
// Polls every `every` ms (50 unless given): a read-back of the output costs
// the GUI thread, which also serves the web pages.
function waitFor(test, ms, what, every) {
    for (var start = Date.now(); Date.now() - start <= ms; kvn.sleep(every || 50))
        if (test())
            return;
    throw new Error("timed out: " + what);
}
var dialog = "Input Select";
function dialogOpen() { return kvn.listItems(dialog) !== ""; }
function openDialog(kind) {
    kvn.openInputSelectModeless(kind);
    waitFor(dialogOpen, 5000, "the dialog opens on " + kind);
}
// OK; the inputs it made: new ones, and the show's free placeholders it filled.
function ok() {
    var before = {};
    inputs().forEach(function (i) { before[i.key] = i.type; });
    check(kvn.clickButton(dialog, "OK"), "OK");
    waitFor(function () { return !dialogOpen(); }, 5000, "OK closes the dialog");
    return inputs().filter(function (i) {
        return !(i.key in before) || (before[i.key] === "Blank" && i.type !== "Blank");
    });
}
function pixels(points) {
    return kvn.viewPixels("output", points).split(";").map(function (p) { return p.split(",").map(Number); });
}
function near(rgb, hex, tolerance) {
    var want = [1, 3, 5].map(function (i) { return parseInt(hex.substr(i, 2), 16); });
    return want.every(function (v, i) { return Math.abs(rgb[i] - v) <= tolerance; });
}
// Cuts to `key` and waits until every point shows its colour; saves the output.
function cutTo(key, points, colours, ms, png) {
    var cut = kvn.exec("Cut", key);
    check(cut === "", "Cut " + key + ": " + cut);
    waitFor(function () {
        var seen = pixels(points.join(";"));
        return colours.every(function (c, i) { return near(seen[i], c, 8); });
    }, ms, "the output shows " + colours + " at " + points + ": " + JSON.stringify(pixels(points.join(";"))), 300);
    check(kvn.saveOutput(png), "saved " + png);
    for (var i = 0; i < points.length; ++i)
        kvn.log("expect-pixel " + png + " " + points[i] + " " + colours[i] + " 8");
}
// Clicks the Colour page's swatch (60 wide) and answers the colour dialog
// with `hex` typed into its HTML field (the page starts black).
function swatchRect() {
    return kvn.widgetRects(dialog, "QPushButton").split(";").map(function (r) { return r.split(",").map(Number); })
        .filter(function (r) { return r[2] === 60; })[0];
}
function pickColour(hex) {
    waitFor(swatchRect, 5000, "the swatch: " + kvn.widgetRects(dialog, "QPushButton"));
    var swatch = swatchRect();
    kvn.when('kvn.windows().split("|").indexOf("Color") >= 0',
         'kvn.log("colour typed " + kvn.typeInto("Color", "#000000", ' + JSON.stringify(hex) + ', "none")); ' +
             'kvn.clickButton("Color", "OK")',
         'kvn.clickButton("Color", "Cancel")', 8000);
    kvn.mouse(dialog, swatch[0] + 30, swatch[1] + 14, "click");
}
var work = kvn.readFile("work-folder.txt");
check(work !== "", "the work folder is known");
var keys = {};
// At 25 frames a second with a small main window a loaded machine keeps up
// with the web page, whose pictures are taken on the GUI thread; the Video
// Delay estimate below reads this rate too.
kvn.updateSettings(JSON.stringify({display: {frameRate: "PAL 25p", outputSize: "1920x1080"}}));
kvn.log("main window " + kvn.resizeMain(640, 400));
kvn.watchView("output", true);

// Colour: orange from the colour dialog, then bars, then transparent with the
// swatch colour kept.
openDialog("Colour");
pickColour("#FF8000");
var made = ok();
kvn.log("colour input " + made[0].type + " " + JSON.stringify(made[0].source));
keys.colour = made[0].key;
cutTo(keys.colour, ["960,540"], ["#FF8000"], 8000, "colour.png");
openDialog("Colour");
check(kvn.click(dialog, "Colour Bars"), "Colour Bars");
keys.bars = ok()[0].key;
check(inputs().filter(function (i) { return i.key === keys.bars; })[0].type === "ColourBars", "a ColourBars input");
cutTo(keys.bars, ["360,300", "1550,300"], ["#BFBFBF", "#0000BF"], 8000, "bars.png");
openDialog("Colour");
pickColour("#00FF00");
check(kvn.click(dialog, "Transparent"), "Transparent");
keys.transparent = ok()[0].key;

// Web Browser: the peer's page as typed, and a bare host.
var red = JSON.parse(kvn.readFile("peers.json")).http.url + "red.html";
openDialog("Web Browser");
check(kvn.typeInto(dialog, "", red, "none"), "the URL field");
keys.browser = ok()[0].key;
cutTo(keys.browser, ["960,540"], ["#FF0000"], 90000, "browser.png");
openDialog("Web Browser");
check(kvn.typeInto(dialog, "", "  127.0.0.1:9/bare.html ", "none"), "the URL field");
keys.bare = ok()[0].key;

// Video Delay at PAL 25p and 1920x1080: the estimate, then the first input as source.
openDialog("Video Delay");
check(kvn.snapshotWindow(dialog, "delay.png"), "the delay page's picture");
check(kvn.pickCombo(dialog, 0, 1), "the first input as source");
keys.delay = ok()[0].key;

// Instant Replay over 10^12 free bytes, its session folder ".../Final":
// no estimate before a camera is chosen, then that camera's time.
kvn.hook("inputselect.freeBytes", "1000000000000");
openDialog("Instant Replay");
check(kvn.snapshotWindow(dialog, "replay-none.png"), "the replay page's picture without cameras");
check(kvn.pickCombo(dialog, 2, 3), "Custom quality (10 Mbps a camera)");
check(kvn.pickCombo(dialog, 4, 1), "Output as camera 1");
waitFor(function () { return / for 1 cameras @ 10 Mbps$/.test(kvn.widgetProperty(dialog, "replayCapacity", "text")); }, 5000,
        "the estimate of one camera: " + kvn.widgetProperty(dialog, "replayCapacity", "text"));
check(kvn.snapshotWindow(dialog, "replay.png"), "the replay page's picture");
check(kvn.typeInto(dialog, "", work + "/Final", "none"), "the Session Folder");
var replays = ok();
check(replays.length === 2, "two replay inputs: " + replays.length);
keys.replayA = replays[0].key;

// A title from the gallery: it draws on the output and asks for its editor.
openDialog("Title");
var lists = kvn.listItems(dialog).split("||");
check(lists.length === 2, "the kind list and the tiles: " + lists.length);
var tile = lists[1].split("|")[0].replace(/^\*/, "");
kvn.log("first tile " + tile);
var xy = kvn.listItemAt(dialog, tile).split(",").map(Number);
kvn.mouse(dialog, xy[0], xy[1], "click");
keys.title = ok()[0].key;
check(inputs().filter(function (i) { return i.key === keys.title; })[0].type === "Title", "a Title input");
kvn.exec("Cut", keys.title);
var grid = [];
for (var y = 20; y < 1080; y += 40)
    for (var x = 20; x < 1920; x += 40)
        grid.push(x + "," + y);
waitFor(function () {
    return pixels(grid.join(";")).some(function (p) { return p[0] + p[1] + p[2] > 60; });
}, 10000, "the title draws on the output");
check(kvn.saveOutput("title.png"), "saved title.png");
waitFor(function () {
    return kvn.windows().split("|").some(function (t) { return t.indexOf("Title Editor: ") === 0; });
}, 5000, "the title's editor: " + kvn.windows());

// Video Call: Connect without a Call ID is refused; then a host with the
// Call ID typed in groups.
openDialog("Video Call");
check(kvn.pickCombo(dialog, 0, 1), "Connect to Call");
check(kvn.typeInto(dialog, "", "   ", "none"), "a blank Call ID");
kvn.answerModal("OK", 0);  // armed before OK: it runs in the warning's own loop
check(kvn.clickButton(dialog, "OK"), "OK");
check(dialogOpen(), "the dialog stays open");
check(kvn.typeInto(dialog, "   ", " 12 34 56 ", "none"), "the Call ID");
check(kvn.pickCombo(dialog, 0, 0), "Host a Call");
keys.call = ok()[0].key;

kvn.log("keys " + JSON.stringify(keys));
check(kvn.exec("SavePreset", "", work + "/pages.kavr") === "", "SavePreset");
var q = function (key, filter) {
    kvn.log("expect-jq pages.kavr .state.inputs[] | select(.key == \"" + key + "\") | " + filter);
};
q(keys.colour, '.type == "Colour" and .source.colour == "#FF8000" and .source.colourMode == "Colour"');
q(keys.bars, '.type == "ColourBars" and .source.colourMode == "ColourBars" and (.source.colour == null)');
q(keys.transparent, '.source.colour == "#00FF00" and .source.colourMode == "Transparent"');
q(keys.browser, '.type == "Browser" and .source.path == "' + red + '" and .source.browser.version == "V115" ' +
                    'and .source.browser.disableGpu == false');
q(keys.bare, '.source.path == "https://127.0.0.1:9/bare.html"');
q(keys.delay, '.type == "VideoDelay" and .source.delaySource == "' + inputs()[0].key + '" and ' +
                  '.source.delaySeconds == 5 and .source.resolution == "1920x1080"');
q(keys.replayA, '.type == "Replay" and .title == "Final - A" and (.source.replay.cameras | length) == 16 ' +
                    'and .source.replay.storage == ["Session","Session","Session","Session","Session","Session",' +
                    '"Session","Session"]');
q(replays[1].key, '.title == "Final - B"');
// The call's password: ten digits in the show, sealed in the file.
expectTrue(/^[0-9]{10}$/.test(input(keys.call).source.call.password), "a ten-digit call password");
q(keys.call, '.type == "VideoCall" and .source.call.tab == "Host a Call" and .source.call.connectId == "123456" ' +
                 'and (.source.call.password | startswith("kvnseal1:"))');
"ok";
