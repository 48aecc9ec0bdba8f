// The Data Sources window driven like an operator: a CSV source added
// through the add menu and the editor, its preview and row cursor, a field
// bound by the column choice and by Match Names, export and import through
// the file dialogs, and deleting back to the empty state. The window's
// picture is kept as data_sources_window.png; the questions and the warning
// are judged from the harness's lines by the check.
function field(name) {
    var title = show().inputs.filter(function (i) { return i.type === "Title"; })[0];
    return title.gt.fields.filter(function (f) { return f.name === name; })[0].value;
}
var W = "Data Sources";
function rowLabel() {
    return kvn.widgetProperty(W, "rowLabel", "text");
}
// Opens the add menu and picks `entry`; `then` runs (as script text) once the
// entry's dialog, the first window `then` names, is the active window: only
// then is its keyboard focus its own, so typing and pasting reach the boxes
// the step names (a window shown but not yet activated moves its focus when
// the activation comes). A step that finds nothing to act on throws, which
// fails the run at once instead of leaving the dialog open.
// The click may return before the menu opens (the tool button pops it up
// on its next turn), so the run goes on only once the step has run.
var menuStepsRun = 0;
function addMenu(entry, then) {
    kvn.capturePopup("", 400, entry);
    var before = menuStepsRun;
    var dialog = /'([^']+)'/.exec(then)[1];
    kvn.when("kvn.activeWindow() === '" + dialog + "'", then + "; menuStepsRun += 1",
             "kvn.log('no window " + dialog + "')", 20000);
    var button = show().dataSources.length === 0 ? "Add Data Source" : "";
    expectTrue(button ? kvn.click(W, button) : kvn.clickTip(W, "Add Data Source"), "the add button");
    waitFor(function () { return menuStepsRun > before; }, "the step in " + dialog, 25000);
}
// A step of a dialog: each action must find what it acts on.
function act(done, what) {
    if (!done)
        throw new Error(what);
}
// Answers the next message box (titled "Kavren" like the main window) with
// `button` once it is up.
function answerNextQuestion(button) {
    var count = "kvn.windows().split('|').filter(function (t) { return t === 'Kavren'; }).length";
    kvn.when(count + " > " + eval(count), "kvn.answerModal('" + button + "', 0)",
             "kvn.log('no question for " + button + "')", 20000);
}
function importFile(name) {
    addMenu("Import", "act(kvn.typeInto('Import Data Sources', '', '" + name + "', 'return'), 'the file name')");
}

var title = kvn.addInput("Title");
kvn.patchInput(title, JSON.stringify({gt: {templateId: "e2e-fields", fields: [
    {name: "Headline.Text", type: "Text", value: ""}, {name: "Name.Text", type: "Text", value: ""}]}}));
waitFor(function () { return input(title).gt.fields.length === 2; }, "the title's fields");

kvn.openDialog("dataSources");
waitFor(function () { return kvn.widgetTexts(W).indexOf("No Data Sources.") >= 0; }, "the window");
expectTrue(kvn.widgetTexts(W).indexOf("No Data Sources. Click + to add an Excel/CSV, Google Sheets, JSON, RSS, Text or XML Data Source.") >= 0,
           "the empty state: " + kvn.widgetTexts(W));
kvn.openDialog("dataSources");
expectEqual(kvn.windows().split("|").filter(function (t) { return t === W; }).length, 1, "one window after opening twice");

// --- A CSV source through the editor ---
// The address box is empty like no other: the path is pasted into it.
kvn.setClipboard("players.csv");
addMenu("Excel/CSV", "act(kvn.typeInto('Edit Data Source', 'Excel/CSV', 'Players', 'tab'), 'the name');" +
                     "act(kvn.setFocusTo('Edit Data Source', 'QLineEdit', 1), 'the address box');" +
                     "act(kvn.key('Edit Data Source', 'V', 'ctrl'), 'the paste');" +
                     "act(kvn.click('Edit Data Source', 'OK'), 'OK')");
// The window shows a saved source on its next turn.
waitFor(function () { return kvn.widgetProperty(W, "dataSourceTabs", "count") === "1"; }, "the source's tab", 10000);
var sources = show().dataSources;
expectEqual(sources.length, 1, "saved sources");
expectEqual(sources[0].name, "Players", "the name");
expectEqual(kvn.widgetProperty(W, "dataSourceTabs", "count"), "1", "one tab");
expectEqual(kvn.tableRows(W), "*Breaking \u00A6 Ann\nWeather \u00A6 Bo\nSport \u00A6 Cy", "the preview");
expectEqual(rowLabel(), "Row 1 of 3", "the row label");
expectEqual(kvn.widgetProperty(W, "dataSourceStatus", "text"), "Excel/CSV \u00B7 players.csv", "the status");

// --- Bindings: the choice for Name.Text, then Match Names for the rest ---
expectTrue(kvn.pickCombo(W, 2, 2), "the Name.Text choice");
expectEqual(field("Name.Text"), "Ann", "Name.Text after the pick");
expectTrue(kvn.click(W, "Match Names"), "Match Names");
expectTrue(kvn.windows().indexOf("Bound 1 field by name") >= 0, "the match toast: " + kvn.windows());
expectEqual(field("Headline.Text"), "Breaking", "Headline.Text after matching");

expectTrue(kvn.clickTip(W, "Next Row"), "Next Row");
waitFor(function () { return rowLabel() === "Row 2 of 3"; }, "the next row");
expectEqual(kvn.tableRows(W), "Breaking \u00A6 Ann\n*Weather \u00A6 Bo\nSport \u00A6 Cy", "the preview after Next Row");
expectEqual(rowLabel(), "Row 2 of 3", "the row label after Next Row");
expectEqual(field("Headline.Text"), "Weather", "Headline.Text on row 2");
expectEqual(field("Name.Text"), "Bo", "Name.Text on row 2");
expectTrue(kvn.snapshotWindow(W, "data_sources_window.png"), "the window's picture");
kvn.log("expect-media data_sources_window.png stream:0:width=1000");

// --- Export, then import into the same show ---
addMenu("Export", "act(kvn.typeInto('Export Data Sources', 'DataSources.json', 'exported.json', 'return'), 'the file name')");
waitFor(function () { return kvn.windows().indexOf("Data Sources exported") >= 0; }, "the export toast", 10000);
var exported = JSON.parse(kvn.readFile("home/exported.json"));  // where the file dialog starts
expectEqual(exported.format, "Kavren-datasources", "the file's format");
expectEqual(exported.dataSources.length, 1, "exported records");
expectEqual(exported.dataSources[0].tables.length, 0, "exported tables");
expectEqual(exported.dataSources[0].options["bind|" + title + "|Name.Text"], "Name", "the exported binding");
// The toast's title names the window too.
waitFor(function () { return kvn.windows().indexOf("Data Sources exported") < 0; }, "the toast goes", 10000);

importFile("exported.json");
waitFor(function () { return kvn.windows().indexOf("Imported 1 Data Source") >= 0; }, "the import toast", 10000);
sources = show().dataSources;
expectEqual(sources.length, 2, "sources after the import");
expectEqual(sources[1].name, "Players", "the copy's name");
expectTrue(sources[1].id !== sources[0].id, "the copy's fresh id");

importFile("bare.json");
expectEqual(show().dataSources.length, 3, "sources after the bare array");
importFile("mixed.json");
sources = show().dataSources;
expectEqual(sources.length, 4, "sources after the mixed file");
expectEqual(sources[3].name, "Plain", "the Text record of the mixed file");
answerNextQuestion("OK");
importFile("broken.json");
expectEqual(show().dataSources.length, 4, "sources after the broken file");

// --- Deleting, one question each, down to the empty state ---
for (var n = 4; n > 0; --n) {
    kvn.answerModal("Yes", 300);
    expectTrue(kvn.click(W, "Delete"), "Delete");
    expectEqual(show().dataSources.length, n - 1, "sources after a delete");
    // Delete acts on the tab the window shows, rebuilt on its next turn.
    if (n > 1)
        waitFor(function () { return kvn.widgetProperty(W, "dataSourceTabs", "count") === String(n - 1); },
                "the window after a delete");
}
waitFor(function () { return kvn.widgetTexts(W).indexOf("No Data Sources.") >= 0; }, "the empty state again");
"data sources window ok";
