// A second crash start whose Last Preset does not open, a text of it not
// UTF-8, while last.kavr.bad still keeps what the first one set aside
// (last_preset_damaged_again.setup.sh): the new one is kept beside it as
// last.kavr.bad2, the window says so, and the earlier one stays as it was
// (last_preset_damaged_again.check.sh).
var work = kvn.readFile("work-folder.txt");
var kept = work + "/data/last.kavr.bad2";
var said = "";
kvn.when("kvn.widgetTexts('Kavren').indexOf(" + JSON.stringify(kept) + ") >= 0",
         "said = kvn.widgetTexts('Kavren'); kvn.answerModal('OK', 0)", "", 30000);
waitFor(function () { return said !== ""; }, "the window saying where the Last Preset is kept", 30000);
kvn.log("the window says: " + said.split("\n").filter(function (l) { return l.indexOf("last.kavr") >= 0; })[0]);
expectTrue(said.indexOf("Unable to open " + work + "/data/last.kavr: a text of it is not UTF-8") >= 0, "why: " + said);
expectTrue(said.indexOf("the file is kept as " + kept) >= 0, "where: " + said);

// The show goes on: its next Last Preset is written, both kept files stay.
var colour = kvn.addInput("Colour", JSON.stringify({colour: "#2040C0"}));
waitFor(function () {
    return kvn.fileExists("data/last.kavr") && kvn.readFile("data/last.kavr").indexOf(colour) >= 0;
}, "the new Last Preset written", 15000);
"ok";
