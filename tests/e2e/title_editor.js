// The Title Editor on the real program, over a preset with a Title input of
// the set-up's title file in Preview: the named dialog opens its editor; typing with
// Live on reaches the output at once, with Live off only after "Update";
// the text colour, "Increase font size", the countdown settings and
// buttons, a data-source binding made in the binding dialog and followed
// by "DataSourceSelectRow", presets imported from JSON, CSV and text files,
// recalled with "Next ▶", exported and imported back; deleting the input
// closes the editor. Judged from outside: tesseract reads the saved outputs
// (expect-text), ffmpeg counts red pixels (the check), jq the exported file.
var W = "Title Editor: Score board";
var key = kvn.addInput("Title", JSON.stringify({path: "e2e-score"}));
function field(name) { return input(key).gt.fields.filter(function (f) { return f.name === name; })[0]; }
function editorOpen() { return kvn.windows().split("|").indexOf(W) >= 0; }
// The output (the title input) once the change that reached the store is
// drawn: a new picture of the source since the last save (none for a
// change it must not show), then none over 10 frames.
var savedPictures = 0;
function picture(png, unchanged) {
    picturesSettled(key, png, unchanged ? undefined : savedPictures);
    savedPictures = sourcePictures(key);
    expectTrue(kvn.saveOutput(png), "the output " + png);
}
var HEADLINE = "160,300,1600,160", SCORE = "160,620,1600,200";

// A preset with the title in Preview, saved and opened again.
expectEqual(input(key).gt.templateId, "e2e-score", "the input's template");
expectEqual(kvn.exec("PreviewInput", key), "", "the title to Preview");
expectEqual(kvn.exec("SavePreset", "", "score.kavr"), "", "SavePreset");
kvn.addInput("Colour");
expectEqual(kvn.exec("OpenPreset", "", "score.kavr"), "", "OpenPreset");
waitFor(function () {
    var s = show();
    return s.preview === key && !s.inputs.some(function (i) { return i.type === "Colour"; });
}, "the preset opened");
kvn.openDialog("titleEditor");
waitFor(editorOpen, "the editor: " + kvn.windows());
kvn.openDialog("titleEditor");
kvn.sleep(100);
expectEqual(kvn.windows().split("|").filter(function (t) { return t === W; }).length, 1, "one editor");
expectEqual(kvn.exec("Cut", key), "", "the title to the Output");
savedPictures = sourcePictures(key);

// --- Live on: one patch and the picture at once; Live off: the draft ---
expectTrue(kvn.typeInto(W, "HEADLINE", "GOAL 2"), "typing into the text box");
expectEqual(field("Headline.Text").value, "GOAL 2", "Live on writes at once");
picture("live.png");
kvn.log("expect-text live.png " + HEADLINE + " GOAL2");
expectTrue(kvn.click(W, "Live"), "Live off");
expectTrue(kvn.typeInto(W, "GOAL 2", "GOAL 3"), "typing with Live off");
expectEqual(field("Headline.Text").value, "GOAL 2", "Live off keeps the input");
picture("draft.png", true);
kvn.log("expect-text draft.png " + HEADLINE + " GOAL2");
expectTrue(kvn.click(W, "Update"), "Update");
expectEqual(field("Headline.Text").value, "GOAL 3", "Update writes the draft");
picture("updated.png");
kvn.log("expect-text updated.png " + HEADLINE + " GOAL3");
expectTrue(kvn.click(W, "Live"), "Live on again");

// --- Text colour through its dialog, then one size step from the default 48 ---
whenActive("Text Colour", "kvn.typeInto('Text Colour', '#ffffff', '#ff0000', 'tab'); kvn.click('Text Colour', 'OK')");
expectTrue(kvn.clickTip(W, "Text colour"), "the text colour tool");
expectEqual(field("Headline.Text").colour, "#FF0000", "the stored text colour");
picture("red.png");
expectEqual(field("Headline.Text").fontSize, undefined, "no size before the step");
expectTrue(kvn.clickTip(W, "Increase font size"), "Bigger");
expectEqual(field("Headline.Text").fontSize, 53, "one step up from 48");

// --- Countdown Settings: 90 reads as 00:01:30; a stop time already past counts to tomorrow ---
var shownDuration = "";
whenActive("Countdown Settings", "kvn.typeInto('Countdown Settings', '00:05:00', '90', 'tab');" +
               "shownDuration = kvn.widgetProperty('Countdown Settings', 'cdDuration', 'text');" +
               "kvn.click('Countdown Settings', 'OK')");
expectTrue(kvn.click(W, "Settings"), "Countdown Settings");
expectEqual(shownDuration, "00:01:30", "the duration entry after leaving it");
expectEqual(input(key).gt.countdown.duration, 90000, "the stored duration");
whenActive("Countdown Settings", "kvn.typeInto('Countdown Settings', '00:00:00', '00:00:01', 'tab'); kvn.click('Countdown Settings', 'OK')");
expectTrue(kvn.click(W, "Settings"), "Countdown Settings with a stop time");
var countdown = input(key).gt.countdown;
var now = new Date(), sinceMidnight = ((now.getUTCHours() * 60 + now.getUTCMinutes()) * 60 + now.getUTCSeconds()) * 1000;
var expected = 86400000 - sinceMidnight + 1000;  // 00:00:01 has passed today (TZ is UTC here)
expectEqual(countdown.stopTime, "00:00:01", "the stop time");
expectTrue(Math.abs(countdown.duration - expected) < 5000, "the time to tomorrow's 00:00:01: " + countdown.duration);

// The buttons run the countdown functions for this input.
expectTrue(kvn.clickTip(W, "Start"), "Start");
countdown = input(key).gt.countdown;
expectTrue(countdown.running && !countdown.paused, "started: " + JSON.stringify(countdown));
expectTrue(kvn.clickTip(W, "Pause"), "Pause");
expectTrue(input(key).gt.countdown.paused, "paused");
expectTrue(kvn.clickTip(W, "Stop"), "Stop");
countdown = input(key).gt.countdown;
expectTrue(!countdown.running && countdown.elapsed === 0, "stopped: " + JSON.stringify(countdown));

// --- Binding: Score.Text to the CSV's column Score by "Auto", row "Selected" ---
kvn.updateState(JSON.stringify({dataSources: [{id: "ds-scores", name: "Scores", type: "Excel/CSV", url: "scores.csv",
    updateMs: 0, tables: [{name: "scores", columns: ["Team", "Score"], rows: [["Lions", "NIL"], ["Bears", "SEVEN"]]}]}]}));
var at = kvn.listItemAt(W, "Score.Text").split(",");
expectEqual(at.length, 2, "the field list's Score.Text row");
kvn.mouse(W, Number(at[0]), Number(at[1]), "click");
waitFor(function () { return kvn.widgetProperty(W, "teText", "plainText") === "SCORE"; }, "Score.Text chosen");
var D = "Data Source: Score.Text";
whenActive(D, "kvn.pickCombo('" + D + "', 0, 1); kvn.click('" + D + "', 'OK')");
expectTrue(kvn.clickTip(W, "Data Source"), "the Data Source tool");
var binding = field("Score.Text").dataSource;
expectEqual([binding.id, binding.column, binding.row], ["ds-scores", "Score", "Selected"], "the field binding");
expectEqual(show().dataSources[0].options["bind|" + key + "|Score.Text"], "Score", "the push binding");
expectEqual(field("Score.Text").value, "NIL", "the selected row's cell");
expectEqual(kvn.exec("DataSourceSelectRow", "", "Scores,scores,1"), "", "DataSourceSelectRow");
waitFor(function () { return field("Score.Text").value === "SEVEN"; }, "the next row's cell: " + field("Score.Text").value);
picture("bound.png");
kvn.log("expect-text bound.png " + SCORE + " SEVEN");

// --- Presets: imports append, "Next ▶" recalls, export and import round-trip ---
function importPresets(file) {
    whenActive("Import Presets", "kvn.typeInto('Import Presets', '', '" + file + "', 'return')");
    expectTrue(kvn.click(W, "Import"), "Import " + file);
}
importPresets("presets.json");
importPresets("presets.csv");
importPresets("presets.txt");
expectEqual(input(key).gt.presets, ['{"Headline.Text":"FIRST HALF","Score.Text":"LEAD 10"}', '{"Headline.Text":"SECOND HALF"}',
    '{"Headline.Text":"EXTRA TIME","Score.Text":"LEAD 20"}', '{"Headline.Text":"PENALTIES","Score.Text":"LEAD 30"}',
    '{"Headline.Text":"FULL TIME"}'], "the imported presets");
kvn.answerModal("OK", 1800);
importPresets("words.json");
kvn.sleep(300);
expectEqual(input(key).gt.presets.length, 5, "plain words append nothing");
expectEqual(input(key).gt.selectedPreset, 0, "imports keep the selection");
expectTrue(kvn.click(W, "Next \u25B6"), "Next");
waitFor(function () { return field("Headline.Text").value === "SECOND HALF"; }, "the next preset recalled");
expectEqual(input(key).gt.selectedPreset, 1, "the selected preset");
picture("preset.png");
kvn.log("expect-text preset.png " + HEADLINE + " SECONDHALF");
whenActive("Export Presets", "kvn.typeInto('Export Presets', 'Score board Presets.json', 'exported.json', 'return')");
expectTrue(kvn.click(W, "Export"), "Export");
kvn.log('expect-jq home/exported.json length == 5 and .[1] == {"Headline.Text": "SECOND HALF"} and .[3]["Score.Text"] == "LEAD 30"');
importPresets("exported.json");
var presets = input(key).gt.presets;
expectEqual(presets.slice(5), presets.slice(0, 5), "the exported presets imported back");

// --- The input gone: its editor closes ---
expectEqual(kvn.exec("RemoveInput", key), "", "RemoveInput");
waitFor(function () { return !editorOpen(); }, "the editor closed: " + kvn.windows());
"title editor ok";
