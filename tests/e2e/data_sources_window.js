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
// entry's dialog is up.
function addMenu(entry, then) {
    kvn.capturePopup("", 400, entry);
    if (then)
        kvn.later(1200, then);
    var button = show().dataSources.length === 0 ? "Add Data Source" : "";
    expectTrue(button ? kvn.click(W, button) : kvn.clickTip(W, "Add Data Source"), "the add button");
    kvn.sleep(300);
}
function importFile(name) {
    addMenu("Import", "kvn.typeInto('Import Data Sources', '', '" + name + "', 'return')");
}

var title = kvn.addInput("Title");
kvn.patchInput(title, JSON.stringify({gt: {templateId: "e2e-fields", fields: [
    {name: "Headline.Text", type: "Text", value: ""}, {name: "Name.Text", type: "Text", value: ""}]}}));
kvn.sleep(300);

kvn.openDialog("dataSources");
kvn.sleep(400);
expectTrue(kvn.widgetTexts(W).indexOf("No Data Sources. Click + to add an Excel/CSV, Google Sheets, JSON, RSS, Text or XML Data Source.") >= 0,
           "the empty state: " + kvn.widgetTexts(W));
kvn.openDialog("dataSources");
expectEqual(kvn.windows().split("|").filter(function (t) { return t === W; }).length, 1, "one window after opening twice");

// --- A CSV source through the editor ---
// The address box is empty like no other: the path is pasted into it.
kvn.setClipboard("players.csv");
addMenu("Excel/CSV", "kvn.typeInto('Edit Data Source', 'Excel/CSV', 'Players', 'tab');" +
                     "kvn.setFocusTo('Edit Data Source', 'QLineEdit', 1) && kvn.key('Edit Data Source', 'V', 'ctrl');" +
                     "kvn.click('Edit Data Source', 'OK')");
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
kvn.sleep(300);
expectEqual(kvn.tableRows(W), "Breaking \u00A6 Ann\n*Weather \u00A6 Bo\nSport \u00A6 Cy", "the preview after Next Row");
expectEqual(rowLabel(), "Row 2 of 3", "the row label after Next Row");
expectEqual(field("Headline.Text"), "Weather", "Headline.Text on row 2");
expectEqual(field("Name.Text"), "Bo", "Name.Text on row 2");
expectTrue(kvn.snapshotWindow(W, "data_sources_window.png"), "the window's picture");
kvn.log("expect-media data_sources_window.png stream:0:width=1000");

// --- Export, then import into the same show ---
addMenu("Export", "kvn.typeInto('Export Data Sources', 'DataSources.json', 'exported.json', 'return')");
expectTrue(kvn.windows().indexOf("Data Sources exported") >= 0, "the export toast: " + kvn.windows());
var exported = JSON.parse(kvn.readFile("exported.json"));
expectEqual(exported.format, "Kavren-datasources", "the file's format");
expectEqual(exported.dataSources.length, 1, "exported records");
expectEqual(exported.dataSources[0].tables.length, 0, "exported tables");
expectEqual(exported.dataSources[0].options["bind|" + title + "|Name.Text"], "Name", "the exported binding");
kvn.sleep(2600);  // the toast's title names the window too

importFile("exported.json");
expectTrue(kvn.windows().indexOf("Imported 1 Data Source") >= 0, "the import toast: " + kvn.windows());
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
kvn.answerModal("OK", 1800);
importFile("broken.json");
kvn.sleep(600);
expectEqual(show().dataSources.length, 4, "sources after the broken file");

// --- Deleting, one question each, down to the empty state ---
for (var n = 4; n > 0; --n) {
    kvn.answerModal("Yes", 300);
    expectTrue(kvn.click(W, "Delete"), "Delete");
    kvn.sleep(300);
    expectEqual(show().dataSources.length, n - 1, "sources after a delete");
}
expectTrue(kvn.widgetTexts(W).indexOf("No Data Sources.") >= 0, "the empty state again");
"data sources window ok";
