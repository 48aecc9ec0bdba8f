// The input bar, the bottom bar and their menus on the real program: the
// category squares filter and name, the output buttons follow the output
// status (judged by the pixels of a window snapshot) and answer clicks under
// lock and confirmation (judged by the modal lines in bars.check.sh), a still
// saved through the file dialog (judged by ffprobe and ffmpeg), the Add
// Input and Tools menus, and the List panel.
function centre(r) {
    return {x: r.x + Math.floor(r.w / 2), y: r.y + Math.floor(r.h / 2)};
}
function squares() {
    return rects(kvn.widgetRects("", "kvn::CategorySquare"));
}
function mainTitle() {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf("Kavren") === 0; })[0];
}
function button(tip) {
    var found = rects(kvn.tipButtons("", tip));
    expectEqual(found.length, 1, "one button '" + tip + "'");
    return found[0];
}
// The fill of a button, 3 px inside its top-left corner, in a window
// snapshot taken once the window paints it so (the button follows the
// status on a later turn).
var shots = 0;
function expectFill(tip, colour) {
    var at = eventually(function () {
        var r = button(tip);
        var point = (r.x + 3) + "," + (r.y + 3);
        var got = kvn.windowPixels("", point).split(",").map(Number);
        expectTrue(nearHex(got, colour.substring(1), 12), "the fill of '" + tip + "': " + got + ", not " + colour);
        return point;
    });
    var png = "bar" + (++shots) + ".png";
    expectTrue(kvn.snapshotWindow("", png), "snapshot " + png);
    kvn.log("expect-pixel " + png + " " + at + " " + colour + " 12");
}
function setStatus(json) {
    expectEqual(kvn.hook("setOutputsStatus", json), "ok", "status " + json);
}
var LIVE = "#8B0000", WARN = "#E8C000";

while (show().inputs.length > 0)
    expectEqual(kvn.exec("RemoveInput", show().inputs[0].key), "", "RemoveInput");
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180"}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
kvn.patchInput(blue, '{"category":3}');
expectEqual(kvn.exec("SavePreset", "", "bars.kavr"), "", "SavePreset");
// The run's own home (an absolute path) holds the stills typed into the dialog.
var folder = kvn.readFile("/proc/self/environ").split("\u0000").filter(function (v) {
    return v.indexOf("HOME=") === 0;
})[0].substring(5);
expectTrue(folder.charAt(0) === "/", "an absolute home: " + folder);
eventually(function () { expectEqual(mainTitle().indexOf("*"), -1, "saved"); });

// --- Category squares: square 3 filters without marking the show unsaved.
var sq = squares();
expectEqual(sq.length, 7, "seven squares");
expectEqual(kvn.mouse("", centre(sq[3]).x, centre(sq[3]).y, "click"), "kvn::CategorySquare", "click on square 3");
eventually(function () {
    expectEqual(show().ui.categoryFilter, 3, "filter 3");
    expectEqual(rects(kvn.widgetRects("", "kvn::InputCard")).length, 1, "only the category-3 card");
    expectEqual(mainTitle().indexOf("*"), -1, "still saved after filtering");
});
kvn.mouse("", centre(sq[0]).x, centre(sq[0]).y, "click");
eventually(function () { expectEqual(rects(kvn.widgetRects("", "kvn::InputCard")).length, 3, "every card again"); });

// Double click: the Category Names dialog renames 2 to Guests; square 2 widens.
expectEqual(sq[2].w, 22, "square 2 narrow");
whenWindow("Category Names", 'kvn.typeInto("Category Names", "Green", "Guests", "tab"); kvn.clickButton("Category Names", "OK")');
kvn.mouse("", centre(sq[2]).x, centre(sq[2]).y, "dblclick");
waitFor(function () { return show().categoryNames[2] === "Guests"; }, "renamed");
waitFor(function () { return squares()[2].w > 22; }, "square 2 widened");
var wide = squares()[2].w;
expectTrue(wide > 22 && wide <= 140, "square 2 widened to " + wide);
kvn.snapshotWindow("", "guests.png");
sq = squares();
whenWindow("Category Names", 'kvn.typeInto("Category Names", "Guests", "Green", "tab"); kvn.clickButton("Category Names", "OK")');
kvn.mouse("", centre(sq[2]).x, centre(sq[2]).y, "dblclick");
waitFor(function () { return squares()[2].w === 22; }, "square 2 narrow again");

// --- Output buttons from the output status.
setStatus('{"recording":true}');
expectFill("Start or stop Recording", LIVE);
setStatus('{"recording":false,"streaming":[true,true],"streamingDown":[false,true]}');
expectFill("Start or stop Streaming", WARN);
setStatus('{"streaming":[false,false],"streamingDown":[false,false],"srt":[true,false,true],"srtConnected":[false,false,true]}');
expectFill("SRT Output 3 connected. Click to stop the SRT outputs", LIVE);
kvn.updateState('{"ui":{"basic":true}}');
eventually(function () {
    expectEqual(kvn.tipButtons("", "Start or stop Recording"), "", "Basic mode hides the output group");
    expectEqual(rects(kvn.tipButtons("", "Tools")).length, 1, "the tools stay");
});
kvn.updateState('{"ui":{"basic":false}}');
setStatus('{"srt":[false,false,false],"srtConnected":[false,false,false],"recording":true}');

// Locked: Record ignores the click (no question); PlayList runs StartPlayList,
// which starts nothing for the show's empty play list and shows no box.
kvn.updateSettings('{"options":{"confirmOutputs":true}}');
kvn.updateState('{"ui":{"locked":true}}');
kvn.sleep(600);
kvn.log("step locked-record");
kvn.answerModal("Yes", 600);
kvn.clickTip("", "Start or stop Recording");
kvn.sleep(1000);
kvn.log("step locked-playlist");
kvn.answerModal("OK", 600);
kvn.clickTip("", "Start or Stop a PlayList of Inputs");
kvn.sleep(300);
kvn.updateState('{"ui":{"locked":false}}');
kvn.sleep(600);
// Unlocked, the running Record asks first; No keeps it.
kvn.log("step confirm-stop");
kvn.answerModal("No", 600);
kvn.clickTip("", "Start or stop Recording");
kvn.sleep(300);
// A refused start shows the engine's text (automatic setup: no Recording Setup first).
setStatus('{"recording":false}');
kvn.updateSettings('{"recording":{"folder":"data/settings.json/rec","autoSetup":true}}');
kvn.log("step refused-start");
kvn.answerModal("OK", 800);
kvn.clickTip("", "Start or stop Recording");
kvn.sleep(300);
expectEqual(kvn.hook("setOutputsStatus", '{"pinned":false}'), "ok", "status unpinned");

// NDI set up nowhere: the toast.
kvn.clickTip("", "No NDI output is set up: click to choose them in Settings ▸ Outputs / NDI / OMT / SRT");
eventually(function () {
    expectTrue(kvn.windows().split("|").some(function (t) {
        return t.indexOf("No NDI output is set up: turn NDI on for an output") === 0;
    }), "the NDI toast: " + kvn.windows());
});

// --- A still through the Save As dialog, after a cut to red.
expectEqual(kvn.exec("Cut", red), "", "Cut to red");
waitFor(function () { return outputIs([[160, 90, "#FF0000"]]); }, "red on the Output", 20000);
function windowUp(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
// The snapshot button's Save As window answered with `name`; with `answer`,
// the warning box ("Kavren") that follows once the write failed answered OK.
var warningsAnswered = 0;
function saveAs(name, answer) {
    whenWindow("Save As", 'kvn.typeInto("Save As", "", ' + JSON.stringify(name) + ")",
               'kvn.clickButton("Save As", "Cancel")');
    var warned = warningsAnswered + (answer ? 1 : 0);
    if (answer)
        whenWindow("Kavren", 'warningsAnswered++; kvn.answerModal("OK", 0)');
    kvn.clickTip("", "Take image snapshot of Output");
    waitFor(function () { return !windowUp("Save As") && warningsAnswered === warned && !windowUp("Kavren"); },
            "the Save As window closed");
}
kvn.log("step snapshot");
saveAs(folder + "/shot.png", false);
// The render thread reads the picture and a reader writes it.
waitFor(function () { return kvn.fileExists(folder + "/shot.png"); }, "shot.png written");
kvn.log("expect-media home/shot.png stream:0:codec_name=png");
kvn.log("expect-media home/shot.png stream:0:pix_fmt=rgb24");
kvn.log("expect-media home/shot.png stream:0:width=320");
kvn.log("expect-media home/shot.png stream:0:height=180");
kvn.log("expect-pixel home/shot.png 160,90 #FF0000 8");
kvn.log("step snapshot-suffix");
saveAs(folder + "/shot.zzz", true);
kvn.log("step snapshot-folder");
saveAs("/proc/kavren-shot.png", true);
expectEqual(kvn.fileExists(folder + "/shot.zzz"), false, "no file of an unknown kind");

// --- The Add Input menu's Colour Bars.
var before = show().inputs.length;
kvn.capturePopup("addmenu.png", 500, "Colour Bars");
var addInput = button("Add a new Input such as a Video, Camera or Image");
kvn.mouse("", addInput.x + addInput.w + 5, centre(addInput).y, "click");
eventually(function () {
    expectEqual(show().inputs.length, before + 1, "an input added");
    expectEqual(show().inputs[before].type, "ColourBars", "a ColourBars input");
});

// --- The Tools menu: Customize with nothing ticked, then Default.
var layoutFile = "home/.config/Kavren/layout.ini";
kvn.capturePopup("tools.png", 500, "Customize Tools Menu");
kvn.openToolsMenu();
waitFor(function () { return windowUp("Customize Tools Menu"); }, "the customise dialog: " + kvn.windows());
expectTrue(kvn.setFocusTo("Customize Tools Menu", "QListWidget"), "the customise dialog");
var builtIn = ["Title Designer", "Data Sources Manager", "Triggers Manager", "Audio Bus Manager", "Production Clocks",
               "Rundown", "Teleprompter", "Macros", "Multi-Box Layouts…", "Command Palette  (Ctrl/Cmd+K)"];
// Space unticks the current row; Down walks on until it stops moving.
kvn.key("Customize Tools Menu", "Home");
var last = -2;
for (var step = 0; step < 400; ++step) {
    var rows = kvn.listItems("Customize Tools Menu").split("|");
    var current = rows.findIndex(function (r) { return r.charAt(0) === "*"; });
    if (current === last)
        break;
    last = current;
    if (current >= 0 && builtIn.indexOf(rows[current].substring(1).trim()) >= 0)
        kvn.key("Customize Tools Menu", "Space");
    kvn.key("Customize Tools Menu", "Down");
}
kvn.clickButton("Customize Tools Menu", "OK");
var emptied = /(^|\n)toolsFavourites=(@Invalid\(\))?\s*(\n|$)/;
waitFor(function () { return emptied.test(kvn.readFile(layoutFile)); }, "an empty toolsFavourites", 5000);
kvn.capturePopup("tools-empty.png", 500, "Customize Tools Menu");
kvn.openToolsMenu();
waitFor(function () { return windowUp("Customize Tools Menu"); }, "the customise dialog again: " + kvn.windows());
kvn.clickButton("Customize Tools Menu", "Default");
waitFor(function () { return kvn.readFile(layoutFile).indexOf("toolsFavourites") < 0; }, "Default removes the key", 5000);

// --- The List panel.
var list = kvn.addInput("List", "{}");
kvn.patchInput(list, JSON.stringify({list: {items: [{path: "/media/a.mp4", enabled: true},
                                                    {path: "/media/b.mp4", enabled: true},
                                                    {path: "/media/c.mp4", enabled: true}]},
                                     selectedIndex: 1}));
waitFor(function () { return kvn.clickTip("", "Show or hide the List input items"); }, "the List items button", 20000);
eventually(function () { expectEqual(kvn.listItems(""), "    a.mp4|■  b.mp4|    c.mp4", "the items"); });
kvn.patchInput(list, '{"state":"Running"}');
eventually(function () { expectEqual(kvn.listItems("").split("|")[1], "▶  b.mp4", "playing"); });
var view = rects(kvn.widgetRects("", "listItems"))[0];
kvn.mouse("", view.x + 60, view.y + 8, "click");
expectEqual(kvn.listItems("").split("|")[0].charAt(0), "*", "the first row current");
kvn.clickTip("", "Remove the selected item");
eventually(function () {
    var items = show().inputs.filter(function (i) { return i.key === list; })[0].list.items;
    expectEqual(items.map(function (i) { return i.path; }).join(","), "/media/b.mp4,/media/c.mp4", "the first item removed");
});
"ok";
