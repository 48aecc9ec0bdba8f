// A show saved through the real Save As dialog with a bare name, as an
// operator types it: the file gets the chosen format's suffix, so that the
// Open dialog lists it; the Last Preset then follows the saved file, and
// after Last the title and the next Save keep it (no dialog, no "Last
// Preset.kavr"). The Save As Bundle and snapshot dialogs add their own.
// save_bare_name.check.sh finds an icon, not a dot, on each of the
// dialog's tool buttons.
var docs = "home/Documents";
function mainTitle() {
    return kvn.windows().split("|").filter(function (t) { return t.indexOf("Kavren") === 0; })[0];
}
function lastPreset() { return kvn.fileExists("data/last.kavr") ? JSON.parse(kvn.readFile("data/last.kavr")) : null; }
// `dialog` answered with `name` typed into its name field, once it is
// active (it may open on a later turn than the click).
var typed = 0;
function saveThrough(dialog, name, click) {
    var before = typed;
    whenActive(dialog, 'typed++; kvn.typeInto(' + JSON.stringify(dialog) + ', "", ' + JSON.stringify(name) + ')',
               'kvn.clickButton(' + JSON.stringify(dialog) + ', "Cancel")');
    click();
    waitFor(function () { return typed > before && kvn.windows().split("|").indexOf(dialog) < 0; },
            dialog + " answered with " + name);
}

// An unsaved change, in the Last Preset before the save (as the autosave
// writes it while the operator works).
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
waitFor(function () { var last = lastPreset(); return last !== null && last.unsaved === true; },
        "the Last Preset of the unsaved show");
expectEqual(lastPreset().state.presetPath, undefined, "no file yet");

// --- Save with no file: the Save As dialog, "myshow" typed; its picture
// and its tool buttons' places first, for the check (icons, not dots) ---
whenActive("Save As", 'kvn.snapshotWindow("Save As", "save-as.png");'
    + 'kvn.writeFile("save-as-tools.txt", kvn.widgetRects("Save As", "QToolButton"))');
saveThrough("Save As", "myshow", function () {
    expectTrue(kvn.clickTip("", "Save changes to currently open Preset file"), "the Save button");
});
waitFor(function () { return kvn.fileExists(docs + "/myshow.kavr"); }, "myshow.kavr written");
expectEqual(kvn.fileExists(docs + "/myshow"), false, "no file without the suffix");
kvn.log("expect-jq " + docs + "/myshow.kavr .format==\"Kavren-preset\"");
waitFor(function () { return mainTitle() === "Kavren - myshow.kavr"; }, "the title: " + mainTitle());

// --- Open lists it ---
var rows = "";
kvn.when('kvn.viewRows("Open").split("|").indexOf("myshow.kavr") >= 0',
         'rows = kvn.viewRows("Open"); kvn.clickButton("Open", "Cancel")',
         'rows = "not listed: " + kvn.viewRows("Open"); kvn.clickButton("Open", "Cancel")', 15000);
expectTrue(kvn.clickTip("", "Open a Preset"), "the Open button");
expectTrue(rows.split("|").indexOf("myshow.kavr") >= 0, "Open lists the saved show: " + rows);

// --- The Last Preset names the saved file, and Last reopens it ---
waitFor(function () {
    var last = lastPreset();
    return last.state.presetPath === show().presetPath && last.unsaved === false;
}, "the Last Preset follows the save");
expectEqual(kvn.exec("Cut", green), "", "a cut");
waitFor(function () { return show().active === green; }, "the cut");
// The cut is an unsaved change of the show, which the autosave keeps:
// Last asks, and Discard opens the Last Preset (read beside the GUI thread).
waitFor(function () { return lastPreset().state.active === green; }, "the cut autosaved");
var opened = Number(kvn.hook("presets.opened"));
kvn.answerModal("Discard changes", 30000);
expectTrue(kvn.clickTip("", "Open the last Preset"), "the Last button");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the unsaved changes discarded", 30000);
waitFor(function () { return Number(kvn.hook("presets.opened")) > opened; }, "the Last Preset opened");
expectEqual(show().active, green, "the Last Preset's programme input");
expectEqual(mainTitle(), "Kavren - myshow.kavr *", "the title after Last (the cut is not in the file)");
expectEqual(show().presetName, "myshow", "the show's name after Last");
expectTrue(/\/home\/Documents\/myshow\.kavr$/.test(show().presetPath), "its file: " + show().presetPath);

// The next Save writes that file, with no dialog.
var asked = false, guarding = true;
kvn.when('guarding && kvn.windows().split("|").indexOf("Save As") >= 0',
         'asked = true; kvn.clickButton("Save As", "Cancel")', "", 20000);
var before = kvn.readFile(docs + "/myshow.kavr");
kvn.addInput("Colour", '{"colour":"#0000FF"}');
waitFor(function () { return / \*$/.test(mainTitle()); }, "the unsaved mark: " + mainTitle());
expectTrue(kvn.clickTip("", "Save changes to currently open Preset file"), "the Save button again");
waitFor(function () { return kvn.readFile(docs + "/myshow.kavr") !== before; }, "Save wrote myshow.kavr");
expectEqual(asked, false, "Save asked for a file");
guarding = false;
expectEqual(kvn.fileExists(docs + "/Last Preset.kavr"), false, "no Last Preset.kavr");
kvn.log("expect-jq " + docs + "/myshow.kavr (.state.inputs|length)==" + show().inputs.length);

// --- Save As Bundle and a snapshot: their dialogs add their own suffix ---
var saveAs = rects(kvn.tipButtons("", "Save to a new Preset file"))[0];
saveThrough("Save As Bundle", "mybundle", function () {
    kvn.capturePopup("", 300, "Save As Bundle");
    kvn.mouse("", saveAs.x + saveAs.w / 2, saveAs.y + saveAs.h / 2, "right");
});
waitFor(function () { return kvn.fileExists(docs + "/mybundle.kavrz"); }, "mybundle.kavrz written");
expectEqual(kvn.fileExists(docs + "/mybundle"), false, "no bundle without the suffix");
kvn.exec("Cut", red);
waitFor(function () { return outputIs([[960, 540, "#FF0000"]]); }, "red on the Output");
saveThrough("Save As", "shot", function () {
    expectTrue(kvn.clickTip("", "Take image snapshot of Output"), "the snapshot button");
});
waitFor(function () { return kvn.fileExists(docs + "/shot.png"); }, "shot.png written");
kvn.log("expect-media " + docs + "/shot.png stream:0:codec_name=png");
"save bare name ok";
