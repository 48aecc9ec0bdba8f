// The window's Last while a clip plays on air: it asks "Replace the show
// on air? …" first. No leaves the show as it was, the clip playing on (its
// position moving on while the question was up and after it); Yes, then
// Discard for the unsaved changes, opens the autosaved Last Preset in its
// place, the clip from its start. The function LastPreset asks nothing.
function input(key) {
    return show().inputs.filter(function (i) { return i.key === key; })[0];
}
kvn.updateSettings(JSON.stringify({display: {outputSize: "320x180", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var clip = kvn.addInput("Video", JSON.stringify({path: kvn.readFile("work-folder.txt") + "/clip.mp4"}));
waitFor(function () { return input(clip).duration > 0; }, "the clip opens", 10000);
expectEqual(kvn.exec("Cut", clip), "", "the clip on air");
expectEqual(kvn.exec("Play", clip), "", "play");
waitFor(function () { return input(clip).position > 0; }, "the clip plays", 10000);
// The Last Preset holds this show once it is autosaved.
waitFor(function () {
    return kvn.fileExists("data/last.kavr") && kvn.readFile("data/last.kavr").indexOf(clip) >= 0;
}, "the show in the Last Preset", 20000);
// Unsaved (the main window's title ends in "*"): Yes is followed by the save question.
waitFor(function () { return kvn.windows().split("|").indexOf("Kavren - " + show().presetName + " *") >= 0; },
        "an unsaved show: " + kvn.windows(), 10000);
expectTrue(show().presetName !== "Last Preset", "a show of its own: " + show().presetName);

var question = [];
var positionAsked = -1;
whenWindow("Kavren", "question.push(kvn.widgetTexts('Kavren')); positionAsked = input(" + JSON.stringify(clip) + ").position");
kvn.answerModal("No", 30000);
var before = input(clip).position;
expectTrue(kvn.clickTip("", "Open the last Preset"), "Last clicked");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "the question answered No", 30000);
expectEqual(question.length, 1, "one question");
expectTrue(question[0].indexOf("Replace the show on air? \u201Cclip.mp4\u201D is playing on air.") >= 0,
           "the question: " + question[0]);
expectTrue(positionAsked >= before, "the clip went on while asked: " + before + " then " + positionAsked);
waitFor(function () { return input(clip) && input(clip).position > positionAsked + 1000; },
        "the clip playing on after No", 20000);
expectEqual(input(clip).state, "Running", "still playing");
expectTrue(show().presetName !== "Last Preset", "the show kept");

var later = input(clip).position;
whenWindow("Kavren", "question.push(kvn.widgetTexts('Kavren'))");
kvn.answerModal("Yes", 30000);
kvn.answerModal("Discard changes", 30000);
expectTrue(kvn.clickTip("", "Open the last Preset"), "Last clicked again");
waitFor(function () { return kvn.modalAnswersLeft() === 0; }, "Yes, then Discard", 30000);
waitFor(function () { return show().presetName === "Last Preset"; }, "the Last Preset open", 20000);
expectTrue(input(clip).position < later, "the Last Preset's clip from its start: " + input(clip).position +
           " after " + later);

// From outside, as the function is called, nothing asks.
expectEqual(kvn.exec("Play", clip), "", "play again");
waitFor(function () { return input(clip).state === "Running"; }, "playing again", 10000);
expectEqual(kvn.exec("LastPreset"), "", "LastPreset");
expectEqual(question.length, 2, "no question for the function");
"last asks ok";
