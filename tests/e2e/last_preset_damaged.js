// A crash start whose Last Preset does not open (last_preset_damaged.setup.sh
// cuts it short): the file is kept as last.kavr.bad before anything is
// written in its place, the window says where it is, and the show goes on
// with its own Last Preset written anew (last_preset_damaged.check.sh
// compares the kept file with the damaged one and reads the new one).
var work = kvn.readFile("work-folder.txt");
var kept = work + "/data/last.kavr.bad";
var said = "";
// The warning is modal: read and answered in whichever event loop turns.
kvn.when("kvn.widgetTexts('Kavren').indexOf(" + JSON.stringify(kept) + ") >= 0",
         "said = kvn.widgetTexts('Kavren'); kvn.answerModal('OK', 0)", "", 30000);
waitFor(function () { return said !== ""; }, "the window saying where the Last Preset is kept", 30000);
kvn.log("the window says: " + said.split("\n").filter(function (l) { return l.indexOf("last.kavr") >= 0; })[0]);
expectTrue(said.indexOf("Unable to open " + work + "/data/last.kavr: not valid JSON") >= 0, "why: " + said);
expectTrue(said.indexOf("the file is kept as " + kept) >= 0, "where: " + said);
expectEqual(kvn.readFile("data/last.kavr.bad"), kvn.readFile("damaged.kavr"), "the kept file is the damaged one");
expectTrue(/Unable to open preset: .*kept as .*last\.kavr\.bad/.test(kvn.readFile("data/logs/kavren.log")),
           "the log says so too");

// The show goes on: a change is written as the Last Preset, the kept file stays.
var colour = kvn.addInput("Colour", JSON.stringify({colour: "#2040C0"}));
waitFor(function () {
    return kvn.fileExists("data/last.kavr") && kvn.readFile("data/last.kavr").indexOf(colour) >= 0;
}, "the new Last Preset written", 15000);
expectEqual(kvn.readFile("data/last.kavr.bad"), kvn.readFile("damaged.kavr"), "the kept file, after the write");
"ok";
