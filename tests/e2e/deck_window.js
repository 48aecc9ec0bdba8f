// The Button Deck window on the real program: "DeckShowHide" opens it; its
// grab shows the Program input's button red and the Preview input's green
// border (pixels judged by ffmpeg) and a markup title as written (tesseract); in edit mode a 7 px drag swaps two
// buttons (settings.json follows), a 5 px one opens the button editor,
// whose Test runs the actions and whose Apply writes; a press from the web
// (curl) flashes the tile; "DeckShowHide" closes the window.
var W = "Button Deck";
var requests = 0;
// A web request by curl (deck_window.peers.sh), answered in the background.
function post(path) {
    requests += 1;
    var name = "POST-" + path.replace(/\//g, "_").replace("?", "Q").replace(/&/g, "A").replace(/=/g, "E");
    kvn.hook("snapshotPng", "req-" + requests + "-" + name + ".png");
    return "resp-" + requests + ".txt";
}
// A button as settings.json holds it (written 400 ms after a change; an
// empty one until the deck is in it).
function storedButton(i) {
    var saved = savedSettings();
    var deck = saved && saved.ext && saved.ext.deck;
    return deck ? deck.pages[0].buttons[i] : {actions: [{}]};
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: port}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
expectEqual(kvn.exec("Cut", red), "", "red on Program");
expectEqual(kvn.exec("PreviewInput", green), "", "green in Preview");

expectEqual(kvn.exec("DeckShowHide"), "", "DeckShowHide");
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, 5000, "the window: " + kvn.windows());
// Wide enough for the markup title below on one line.
expectEqual(kvn.resizeWindow(W, 1240, 470), "1240x470", "the window's size");
var grid = rectOf(W, "deckGrid");
// The grid's cells: margin 8, gap 6, 3 rows of 6 on the Main page.
var cw = (grid.w - 16 - 30) / 6, ch = (grid.h - 16 - 12) / 3;
function cell(i) {
    return {x: grid.x + 8 + (cw + 6) * (i % 6), y: grid.y + 8 + (ch + 6) * Math.floor(i / 6), w: cw, h: ch};
}
function at(c, dx, dy) { return Math.round(c.x + dx) + "," + Math.round(c.y + dy); }
function middle(i) { var c = cell(i); return [Math.round(c.x + c.w / 2), Math.round(c.y + c.h / 2)]; }

// Tally: input 1 on Program fills its button red; input 2 in Preview gets a green border.
waitFor(function () { return kvn.widgetProperty(W, "deckHint", "text") === "Page 1 of 1 · right-click a button to edit"; },
        5000, "the hint");
// The grid looks at tally every 100 ms: saved once it paints these.
var tally = [[at(cell(0), 12, ch - 10), "#B71C1C", 24], [at(cell(1), 2, ch / 2), "#22D022", 40],
             [at(cell(1), 12, ch - 10), "#1A3C75", 24], [at(cell(3), 2, ch / 2), "#1A3C75", 40]];
eventually(function () {
    var got = kvn.windowPixels(W, tally.map(function (t) { return t[0]; }).join(";")).split(";");
    tally.forEach(function (t, i) {
        expectTrue(nearHex(got[i].split(",").map(Number), t[1].substring(1), t[2]), t[1] + " at " + t[0] + ": " + got[i]);
    });
});
expectTrue(kvn.snapshotWindow(W, "tally.png"), "the window's picture");
tally.forEach(function (t) { kvn.log("expect-pixel tally.png " + t[0] + " " + t[1] + " " + t[2]); });
// A title is drawn as written, never as markup; the grid follows it within
// 100 ms: saved once the button's lower half is drawn anew.
function labelLook() {
    var c = cell(1), points = [];
    for (var y = Math.round(c.y + ch / 2); y < c.y + ch - 4; y += 2)
        for (var x = Math.round(c.x) + 4; x < c.x + cw - 4; x += 2)
            points.push(x + "," + y);
    return kvn.windowPixels(W, points.join(";"));
}
var oldLabel = labelLook();
kvn.patchInput(green, '{"title":"<b>x</b>"}');
waitFor(function () { return labelLook() !== oldLabel; }, "the new title drawn", 20000);
expectTrue(kvn.snapshotWindow(W, "label.png"), "the window with a markup title");
kvn.log("expect-text label.png " + [Math.round(cell(1).x), Math.round(cell(1).y + ch / 2), Math.round(cw),
                                     Math.round(ch / 2 - 4)].join(",") + " <b>x</b>");

// Edit mode: a 7 px drag across the gap swaps buttons 1 and 2.
expectEqual(kvn.exec("__DeckEdit"), "", "__DeckEdit");
waitFor(function () { return kvn.widgetProperty(W, "deckHint", "text").indexOf("Edit mode") === 0; }, 5000,
        "edit mode");
var edge = Math.ceil(cell(0).x + cw) - 1, y0 = middle(0)[1];
kvn.drag(W, edge, y0, edge + 7, y0, 7);
expectEqual(kvn.windows().indexOf("Deck Button"), -1, "a drag opens no editor");
waitFor(function () { return storedButton(0).actions[0].input === "2" && storedButton(1).actions[0].input === "1"; },
        5000, "buttons 1 and 2 swapped in settings.json");

// A 5 px one is a click: the editor of button 7 (CUT).
var m = middle(6);
kvn.drag(W, m[0], m[1], m[0] + 5, m[1], 5);
var E = "Deck Button — Page 1, Button 7";
waitFor(function () { return kvn.windows().indexOf(E) >= 0; }, 5000, "the editor: " + kvn.windows());
expectTrue(kvn.click(E, "Test"), "Test");
waitFor(function () { return show().active === green; }, 5000, "Test ran Cut");
expectEqual(storedButton(6).label, "CUT", "Test saves nothing");
expectTrue(kvn.typeInto(E, "CUT", "TAKE"), "a new label");
expectTrue(kvn.click(E, "Apply"), "Apply");
waitFor(function () { return storedButton(6).label === "TAKE"; }, 5000, "Apply wrote settings.json");
expectTrue(kvn.click(E, "Cancel"), "close the editor");
expectEqual(kvn.exec("__DeckEdit"), "", "edit mode off");
waitFor(function () { return kvn.widgetProperty(W, "deckHint", "text").indexOf("Page 1") === 0; }, 5000, "run mode");

// A press from the web flashes its tile (white over the face for 160 ms).
// A loaded machine can hold the script past so short a flash: pressed
// again, each press answered before the next.
var flashed = false;
for (var press = 0; press < 5 && !flashed; ++press) {
    var answer = post("/deck/press?page=1&index=8");
    try {
        waitFor(function () { return kvn.widgetProperty(W, "deckGrid", "flashIndex") === "7"; }, 10000, "the flash");
        flashed = kvn.snapshotWindow(W, "flash.png");
    } catch (e) {
        kvn.log("no flash seen for press " + (press + 1));
    }
    waitFor(function () { return kvn.fileExists(answer); }, 30000, "curl's answer");
    expectEqual(kvn.readFile(answer), '200\n{"errors":[],"ok":true}', "the web press");
}
expectTrue(flashed, "a web press flashed its tile");
// #404B56 under white at 110/255.
kvn.log("expect-pixel flash.png " + at(cell(7), 12, ch - 10) + " #92999F 24");
kvn.log("expect-pixel flash.png " + at(cell(8), 12, ch - 10) + " #404B56 24");

expectEqual(kvn.exec("DeckShowHide"), "", "DeckShowHide again");
waitFor(function () { return kvn.windows().split("|").indexOf(W) < 0; }, 5000, "the window closed");
"ok";
