// The Instant Replay controller panel on a recording of two Colour cameras
// (red and blue): "ReplayShowHide" shows it in the bottom page; the mark
// buttons add events to the table; the angle buttons follow the cameras;
// dragging the In cell moves the in point by half seconds and stops before
// the out point; Shift and the wheel change the speed; Copy and Paste into
// list 5 give new ids; a click at the left end of the position bar shows
// the oldest recorded picture; the search finds a tag; the mini controller
// after the Replay card follows the speed. The floating controller window
// shows the same events and its MultiView the channels' pictures; docking
// it again keeps the docked panel working; removing the last Replay input
// while it is open closes it, and the docked page stays away without one.
// The pictures are judged by pixels afterwards.
// time-limit: 120
var W = "Kavren";
var C = "Instant Replay Controller";
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
function config() { return input(replay).source.replay; }
function rows(title) { var t = kvn.tableRows(title || W); return t ? t.split("\n") : []; }
function cells(row) { return row.replace(/^\*/, "").split(" \u00A6 "); }
function pixel(png, x, y, colour, tolerance) {
    kvn.log("expect-pixel " + png + " " + Math.round(x) + "," + Math.round(y) + " " + colour + " " + (tolerance || 12));
}
// The centre of a cell of the event table of `title` (below `header`,
// read now when not given).
function cellCentre(title, row, column, header) {
    var widths = [44, 86, 86, 80, 50];
    header = header || rectOf(title, "replayEventsHeader");
    var x = header.x;
    for (var c = 0; c < column; ++c)
        x += widths[c];
    return {x: x + widths[column] / 2, y: header.y + header.h + row * 17 + 8};
}
// A window's snapshot with the places `places()` reads as the picture
// shows them: a layout still settling (on busy cores) moves widgets between
// a read and the picture, so both are taken again until they agree.
function snapshotWith(title, png, places) {
    for (var turn = 0; turn < 50; ++turn) {
        var before = JSON.stringify(places());
        expectTrue(kvn.snapshotWindow(title, png), "the picture " + png);
        if (JSON.stringify(places()) === before)
            return JSON.parse(before);
    }
    throw new Error(png + ": the window's layout never settled");
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var red = kvn.addInput("Colour", '{"colour":"#C03020"}');
var blue = kvn.addInput("Colour", '{"colour":"#2040C0"}');
kvn.patchInput(red, '{"title":"Red"}');
kvn.patchInput(blue, '{"title":"Blue"}');
// The session folder as its folder field would choose it: only there may
// a Replay input record, outside the data and recording folders.
kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [red, blue], recording: true, live: true, folder: "session", size: "320x180", autoTransition: false}}));
var second = kvn.addInput("Replay", JSON.stringify({replay: {cameras: [red, blue], folder: "session", size: "320x180"}}));
kvn.patchInput(second, '{"title":"Replay - B"}');
waitFor(function () { var c = recorders().cameras["0"]; return c && c.last - c.first > 2500; }, "3 s recorded", 20000);

expectEqual(kvn.exec("ReplayShowHide"), "", "show the replay panel");
waitFor(function () { return kvn.widgetRect(W, "replayPanel") !== ""; }, "the panel in the bottom page");
expectEqual(rects(W, "replayMini").length, 1, "one mini controller, after the primary Replay card");

// The angle buttons follow the configured cameras.
expectEqual(rects(W, "replayAngleA2").length, 1, "angle 2 of two cameras");
expectEqual(rects(W, "replayAngleA3").length, 0, "no angle 3 of two cameras");
kvn.patchInput(replay, JSON.stringify({source: {replay: {cameras: [red, blue, red]}}}));
waitFor(function () { return rects(W, "replayAngleB3").length === 1; }, "angle 3 of three cameras");
kvn.patchInput(replay, JSON.stringify({source: {replay: {cameras: [red, blue]}}}));
waitFor(function () { return rects(W, "replayAngleB3").length === 0; }, "back to two angles");

// "- 5" adds a row of 5 s; In and Out mark another event.
expectTrue(kvn.clickTip(W, "Create an event from the previous 5 seconds"), "- 5");
waitFor(function () { return rows().length === 1; }, "one row");
expectEqual(cells(rows()[0])[3], "00:00:05.00", "the row's duration");
expectTrue(kvn.clickTip(W, "Start an event at the current time"), "In");
waitFor(function () { return config().events.length === 2; }, "the In event");
kvn.sleep(700);
expectTrue(kvn.clickTip(W, "Complete the event"), "Out");
waitFor(function () { var e = config().events[1]; return e && e.outPoint > e.inPoint; }, "the Out point");
waitFor(function () { return rows().length === 2 && cells(rows()[1])[2] !== "--"; }, "the marked event's row");

// A 25 px drag of the In cell: 1500 ms later; far right: 500 ms before Out.
var first = config().events[0];
var at = cellCentre(W, 0, 1);
kvn.drag(W, at.x, at.y, at.x + 25, at.y, 5);
waitFor(function () { return config().events[0].inPoint === first.inPoint + 1500; },
        "In moved 1500 ms: " + (config().events[0].inPoint - first.inPoint));
kvn.drag(W, at.x, at.y, at.x + 400, at.y, 4);
waitFor(function () { var e = config().events[0]; return e.inPoint === e.outPoint - 500; }, "In stops 500 ms before Out");
kvn.drag(W, at.x, at.y, at.x - 40, at.y, 2);  // back to 3 s long

// Shift and three wheel notches: 0.5 to 0.65.
expectEqual(kvn.exec("ReplaySetSpeed", "", "0.5"), "", "half speed");
var bar = rectOf(W, "replayStatusBar");
for (var n = 0; n < 3; ++n)
    kvn.wheel(W, bar.x + 40, bar.y + 10, 120, "shift");
waitFor(function () { return config().speed === 0.65; }, "speed 0.65: " + config().speed);

// The selected row's colour and the panel's red line, for the pictures.
expectTrue(kvn.clickTableRow(W, 0), "select the first row");
waitFor(function () { return rows()[0].charAt(0) === "*"; }, "the first row selected");
var shown = snapshotWith(W, "panel.png", function () {
    return {panel: rectOf(W, "replayPanel"), header: rectOf(W, "replayEventsHeader")};
});
var panel = shown.panel, header = shown.header;
var idCell = cellCentre(W, 0, 0, header);
pixel("panel.png", panel.x + 200, panel.y + 4, "#8B0000");
pixel("panel.png", idCell.x + 18, idCell.y, "#D84D12", 16);
pixel("panel.png", header.x + 346 + 4, header.y + 3, "#006400", 12);  // camera 1, which channel A shows
pixel("panel.png", header.x + 456 + 4, header.y + 3, "#1A3C75", 12);  // camera 2

// Copy, then Paste into list 5: new ids after the largest.
kvn.capturePopup("", 300, "Copy");
kvn.mouse(W, idCell.x, idCell.y, "menu");
expectEqual(kvn.exec("ReplaySelectEvents5"), "", "list 5");
waitFor(function () { return rows().length === 0; }, "list 5 is empty");
var below = rectOf(W, "replayEvents");
kvn.capturePopup("", 300, "Paste");
kvn.mouse(W, below.x + 30, below.y + below.h - 10, "menu");
waitFor(function () { return config().events.length === 3; }, "one event pasted");
var pasted = config().events[2];
expectEqual([pasted.id, pasted.list, pasted.inPoint], [3, 4, config().events[0].inPoint], "a copy with a new id in list 5");
waitFor(function () { return rows().length === 1 && cells(rows()[0])[0] === "0003"; }, "the pasted row");
expectEqual(kvn.exec("ReplaySelectEvents1"), "", "list 1 again");

// A click at x = 8 of the position bar: the oldest recorded picture.
var position = rectOf(W, "replayPositionBar");
kvn.mouse(W, position.x + 8, position.y + 13, "click");
var oldest = recorders().cameras["0"].first;
waitFor(function () { return Math.abs(JSON.parse(kvn.sourceStats(replay)).ptsUs / 1000 - oldest) < 1; },
        "the oldest picture shown", 10000);

// The mini controller at speed 2.
expectEqual(kvn.exec("ReplaySetSpeed", "", "2"), "", "speed 2");
waitFor(function () { return kvn.widgetProperty(W, "replayMiniSpeed", "value") === "100"; }, "the mini's slider at 100");
waitFor(function () { return kvn.widgetTexts(W).indexOf("QLabel: 200%") >= 0; }, "the mini reads 200%");
// The floating controller: the same events; a search finds a tag.
var docked = rows();
expectTrue(kvn.clickTip(W, "Undock the Instant Replay Controller"), "undock");
waitFor(function () { return kvn.widgetRect(C, "replayPanel") !== ""; }, "the controller window");
waitFor(function () { return show().ui.replayVisible === false; }, "the bottom page closed");
expectEqual(rows(C), docked, "the same events");
// The input list is as wide as the window now: the mini lies in view.
waitFor(function () { var m = rects(W, "replayMini")[0]; return m && m.y + m.h < 700; }, "the mini in view");
var mini = snapshotWith(W, "mini.png", function () { return rectOf(W, "replayMini"); });
pixel("mini.png", mini.x + 2, mini.y + mini.h - 3, "#1E2328", 10);
kvn.patchInput(replay, JSON.stringify({source: {replay: {events: config().events.map(function (e, i) {
    return i === 1 ? Object.assign(e, {tags: ["Goal"]}) : e; })}}}));
expectTrue(kvn.typeInto(C, "", "GOAL"), "search GOAL");
waitFor(function () { return rows(C).length === 1 && cells(rows(C)[0])[0] === "0002"; }, "the tagged event alone");
expectTrue(kvn.clickTip(C, "Clear search"), "clear the search");
waitFor(function () { return rows(C).length === 2; }, "both events again");

// Its MultiView: channel A (red camera 1) and channel B (blue camera 2).
expectTrue(kvn.click(C, "Monitors"), "Monitors");
waitFor(function () { return rects(C, "kvn::MonitorView").length === 4; }, "tiles A, B and two cameras");
var tiles = rects(C, "kvn::MonitorView").sort(function (a, b) { return a.x - b.x || a.y - b.y; });
// Saved once the window paints both channels' pictures.
eventually(function () {
    var got = kvn.windowPixels(C, [0, 1].map(function (i) {
        return Math.round(tiles[i].x + tiles[i].w / 2) + "," + Math.round(tiles[i].y + tiles[i].h / 2);
    }).join(";")).split(";");
    expectTrue(nearHex(got[0].split(",").map(Number), "C03020", 40) && nearHex(got[1].split(",").map(Number), "2040C0", 40),
               "channels A and B: " + got);
});
tiles = snapshotWith(C, "multiview.png", function () {
    return rects(C, "kvn::MonitorView").sort(function (a, b) { return a.x - b.x || a.y - b.y; });
});
pixel("multiview.png", tiles[0].x + tiles[0].w / 2, tiles[0].y + tiles[0].h / 2, "#C03020", 40);
pixel("multiview.png", tiles[1].x + tiles[1].w / 2, tiles[1].y + tiles[1].h / 2, "#2040C0", 40);

// Docking closes the window; the docked panel goes on working.
expectTrue(kvn.clickTip(C, "Dock the Instant Replay Controller"), "dock");
waitFor(function () { return kvn.widgetRect(C, "replayPanel") === "" && show().ui.replayVisible === true; },
        "the window closed and the bottom page back");
waitFor(function () { return kvn.clickTip(W, "Previous 10 seconds"); }, "- 10 on the docked panel");
waitFor(function () { return rows().length === 3; }, "a third row");

// The Replay inputs go while the window is open: it stays with the first,
// and leaves with the last; so does the docked page.
expectTrue(kvn.clickTip(W, "Undock the Instant Replay Controller"), "undock again");
waitFor(function () { return kvn.widgetRect(C, "replayPanel") !== ""; }, "the controller window again");
expectEqual(kvn.exec("RemoveInput", second), "", "the second Replay input goes");
kvn.sleep(500);  // the window's refreshes, during which it must stay
expectTrue(kvn.widgetRect(C, "replayPanel") !== "", "the window stays with a Replay input");
expectEqual(kvn.exec("RemoveInput", replay), "", "the Replay input goes");
waitFor(function () { return kvn.windows().split("|").indexOf(C) < 0; }, "the window closed with the last Replay input");
expectEqual(kvn.exec("ReplayShowHide"), "No Instant Replay input", "no bottom page to show");
expectEqual(kvn.widgetRect(W, "replayPanel"), "", "no Replay page without a Replay input");
"replay panel ok";
