// The Settings window driven like an operator: opened from the top bar and
// at pages by id and title, the Alerts level typed and cancelled, then
// typed and stored while the call service writes its call id, Export (the
// web password sealed), Import of that file after a change, Default, the
// About page and its bug report, "Show Advanced Settings" answered No, and a
// module tab of the test's own that applies after OK. settings.json is
// copied at each step (Default is judged on an export, so that no web
// server of this run starts); the check compares the copies with cmp and
// jq, reads the About page with tesseract and the export with grep and jq.
var W = "Settings";
function page() {
    return kvn.hook("settings.page", "");
}
function settingsWindows() {
    return kvn.windows().split("|").filter(function (t) { return t === W; }).length;
}
function copySettings(name) {
    expectEqual(kvn.hook("settings.copyFile", name), "ok", "a copy of settings.json as " + name);
}
function stored() {
    return JSON.parse(kvn.settings());
}
// Toasts are windows titled by their text, which may name "Settings" too:
// buttons are looked for in every window of that title.
function closeWindow(button) {
    expectTrue(kvn.clickButton(W, button), button);
    eventually(function () { expectEqual(settingsWindows(), 0, "the window closed by " + button); });
}
// Clicks a footer button whose file dialog gets `name` typed into it; the
// file is then read or written on a worker.
function throughFileDialog(button, dialog, current, name) {
    whenWindow(dialog, "kvn.typeInto('" + dialog + "', '" + current + "', '" + name + "', 'return')");
    expectTrue(kvn.clickButton(W, button), button);
    waitFor(function () { return kvn.windows().split("|").indexOf(dialog) < 0; }, dialog + " closed");
}
function toastShown(text) {
    return kvn.windows().split("|").indexOf(text) >= 0;
}

kvn.captureUrls();
kvn.hook("settings.addTab", "E2E Module");
kvn.updateSettings(JSON.stringify({shortcuts: [{id: "e2e-1", key: "F1", fn: "Cut"}]}));
kvn.sleep(200);

// --- Opening: the top bar, ids and titles, one window ---
expectTrue(kvn.clickTip("", "Settings"), "the top bar's Settings");
expectEqual(settingsWindows(), 1, "the window the top bar opened");
expectEqual(kvn.hook("settings.tabs", ""), "Display|Outputs / NDI / OMT / SRT|Options|Performance|Decoders|Recording|External Output|" +
            "Audio|Audio Outputs|Web Controller|Tally Lights|Shortcuts|Activators|Scripting|VST Plugins|DeckLink|OSC|E2E Module|Alerts|About",
            "the module tabs (VST Plugins, DeckLink, OSC and the script's own) before Alerts and About");
closeWindow("Cancel");
expectEqual(kvn.hook("settings.tabApplies", ""), "", "no module apply on Cancel");

copySettings("before.json");
kvn.openSettings("alerts");
expectEqual(page(), "Alerts", "openSettings(\"alerts\")");
kvn.openSettings("alerts");
expectEqual(settingsWindows(), 1, "one window after opening twice");
kvn.openSettings("About");
expectEqual(page(), "About", "a title");
kvn.openSettings("Alerts");
expectEqual(page(), "Alerts", "the title \"Alerts\"");
kvn.openSettings("Nope");
expectEqual(page(), "Alerts", "an unknown title changes no page");

// --- The level typed, then Cancel: settings.json unchanged ---
expectTrue(kvn.typeInto(W, "-20", "-7.5", "tab"), "the level typed");
closeWindow("Cancel");
copySettings("after-cancel.json");

// --- Typed again and OK, while the call service writes its call id ---
kvn.openSettings("alerts");
expectTrue(kvn.typeInto(W, "-20", "-7.5", "tab"), "the level typed again");
kvn.updateSettings(JSON.stringify({web: {callId: "e2e-call-7"}}));
closeWindow("OK");
copySettings("after-ok.json");
expectEqual(stored().alerts.volumeDb, -7.5, "the stored level");
expectEqual(stored().web.callId, "e2e-call-7", "the call id written while the window was open");
expectEqual(kvn.hook("settings.tabApplies", ""), "-7.5", "the module tab applied after OK stored the level");

// --- Export with a web password ---
kvn.updateSettings(JSON.stringify({web: {password: "e2e-Secret-77"}}));
kvn.openSettings("alerts");
throughFileDialog("Export", "Export Settings", "Kavren Settings.json", "exported.json");
waitFor(function () { return toastShown("Exported"); }, "the export toast");
expectTrue(kvn.fileExists("home/exported.json"), "the exported file, where the file dialog starts");
closeWindow("Cancel");

// --- A change stored, then Import of the export and OK brings it back ---
kvn.openSettings("alerts");
expectTrue(kvn.typeInto(W, "-7.5", "-40", "tab"), "the level changed");
closeWindow("OK");
expectEqual(stored().alerts.volumeDb, -40, "the changed level");
// The export's toast goes first: the second export's is judged on its own.
waitFor(function () { return !toastShown("Exported"); }, "the export's toast gone", 8000);
kvn.openSettings("alerts");
throughFileDialog("Import", "Import Settings", "", "exported.json");
waitFor(function () { return toastShown("Settings imported. Click OK to apply."); }, "the import toast");
expectEqual(stored().alerts.volumeDb, -40, "sections wait for OK");
closeWindow("OK");
expectEqual(stored().alerts.volumeDb, -7.5, "the level imported");
expectEqual(stored().web.password, "e2e-Secret-77", "the sealed password opened on import");
copySettings("after-import.json");

// --- Default: the sections reset, shortcuts and streaming kept; judged on
// an export, as OK would turn the web servers of this run on ---
kvn.openSettings("alerts");
kvn.answerModal("Yes", 400);
expectTrue(kvn.clickButton(W, "Default"), "Default");
throughFileDialog("Export", "Export Settings", "Kavren Settings.json", "after-default.json");
waitFor(function () { return toastShown("Exported"); }, "the second export's toast");  // the first one's went before Import
expectEqual(stored().alerts.volumeDb, -7.5, "Default stores nothing before OK");
closeWindow("Cancel");
expectEqual(stored().alerts.volumeDb, -7.5, "Default and Cancel store nothing");

// --- About: its picture for the OCR judge, its bug report captured ---
kvn.openSettings("about");
kvn.sleep(300);
expectTrue(kvn.snapshotWindow(W, "about.png"), "the About page's picture");
expectTrue(kvn.clickButton(W, "Report a Bug\u2026"), "Report a Bug");
var opened = kvn.openedUrls();
expectTrue(opened.indexOf("https://kavren.app/kavren/bugs/#new&v=1.0.39&os=") === 0, "the bug report address: " + opened);

// --- Show Advanced Settings answered No ---
kvn.answerModal("No", 400);
expectTrue(kvn.click(W, "Show Advanced Settings"), "Show Advanced Settings");
kvn.sleep(200);
expectEqual(kvn.widgetProperty(W, "showAdvanced", "checked"), "false", "the box after No");
closeWindow("OK");
expectEqual(stored().showAdvanced, false, "showAdvanced after No and OK");
"ok";
