// The Teleprompter window and display on two monitors: typed script text
// reaches the show once, 300 ms after the last key, and a remote
// "PrompterSetText" leaves the focused editor alone; the status line
// (tesseract on the window's picture); "Show on Display" on monitor 2
// (xdotool geometry, tesseract on a grab), M under a Russian layout
// (prompter_window.check.sh compares the grabs flipped), Escape, and the
// display outliving the window; a save into a read-only folder warns and
// keeps the old file (cmp in the check); the settings tab's font size
// reaches the parameters and the picture; the Add Input page refuses an
// empty script and titles a loaded talk.final.md.
// screen: 3840x1080 2
// time-limit: 170
var W = "Teleprompter";
var D = "Kavren Teleprompter Display";
var work = kvn.readFile("work-folder.txt");
function windowOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }
function prompterNow() { return JSON.parse(kvn.route("prompter", "/prompter/state")).state; }
function editorText() { return kvn.widgetProperty(W, "prompterEditor", "plainText"); }

kvn.updateState(JSON.stringify({inputs: []}));
var script = "# Intro\nHELLO PROMPTER\nsecond line\n# Second\nthe end";
var tp = kvn.addInput("Teleprompter", JSON.stringify({params: {text: script, countdown: 0, size: 96}}));
waitFor(function () { return input(tp).source.params.text === script; }, "the script");

kvn.openDialog("teleprompter");
waitFor(function () { return windowOpen(W); }, "the window: " + kvn.windows());
waitFor(function () { return editorText() === script; }, "the editor shows the script");
expectEqual(kvn.widgetProperty(W, "prompterScreen", "currentIndex"), "1", "the second screen chosen");

// The status line: line 1 of max + 1 in the section Intro at 60 lines a minute.
var max = prompterNow().max;
var seconds = Math.round(max);
var status = "Line 1 / " + (max + 1) + "   ·   Intro   ·   " + Math.floor(seconds / 60) + ":" +
             ("0" + seconds % 60).slice(-2) + " remaining at this speed";
waitFor(function () { return kvn.widgetProperty(W, "prompterStatus", "text") === status; },
        "the status line " + kvn.widgetProperty(W, "prompterStatus", "text"));
expectTrue(kvn.snapshotWindow(W, "window.png"), "the window's picture");
var s = rectOf(W, "prompterStatus");
kvn.log("expect-text window.png " + [s.x, s.y, s.w, s.h].join(",") + " Line 1 / " + (max + 1));
kvn.log("expect-text window.png " + [s.x, s.y, s.w, s.h].join(",") + " remaining at this speed");

// Typing: nothing reaches the show until 300 ms after the last key, then the whole text once.
kvn.hook("calls.record");
var typed = ["# Intro\nA", "# Intro\nAB", "# Intro\nABC"];
var texts = [];
var lastKey = 0;
var shown = script;
typed.forEach(function (text) {
    expectTrue(kvn.typeInto(W, shown, text), "typed " + JSON.stringify(text));
    shown = text;
    lastKey = Date.now();
    kvn.sleep(120);
    texts.push(input(tp).source.params.text);
});
expectEqual(texts, [script, script, script], "nothing while typing");
var landed = 0;
waitFor(function () {
    if (input(tp).source.params.text !== script)
        landed = landed || Date.now();
    return landed;
}, "the commit");
expectTrue(landed - lastKey >= 295, "the commit came " + (landed - lastKey) + " ms after the last key");
expectEqual(input(tp).source.params.text, "# Intro\nABC", "the whole text");
kvn.sleep(500);
expectEqual(input(tp).source.params.text, "# Intro\nABC", "one commit only");
expectEqual(JSON.parse(kvn.hook("calls")), [], "typing runs no function");

// A remote script while the editor has the keyboard focus: the editor stays.
expectEqual(kvn.exec("PrompterSetText", tp, "# Remote\nfrom far away"), "", "PrompterSetText");
eventually(function () {
    expectEqual(input(tp).source.params.text, "# Remote\nfrom far away", "the show has the remote text");
    expectEqual(editorText(), "# Intro\nABC", "the focused editor keeps its text");
});
// Escape hands the keys back to the window: Space then plays.
expectTrue(kvn.key(W, "Escape"), "Escape in the editor");
expectTrue(windowOpen(W), "the first Escape keeps the window");
expectTrue(kvn.key(W, "Space"), "Space");
waitFor(function () { return prompterNow().playing; }, "Space plays");
expectTrue(kvn.key(W, "Space"), "Space again");
waitFor(function () { return !prompterNow().playing; }, "Space pauses");
expectEqual(kvn.exec("PrompterSetText", tp, script), "", "the first script back");
waitFor(function () { return editorText() === script; }, "the unfocused editor follows the show");
expectEqual(kvn.exec("PrompterTop", tp), "", "PrompterTop");

// The display on monitor 2, not mirrored at first, so that tesseract reads it.
expectTrue(kvn.click(W, "Mirrored (beam splitter glass)"), "mirroring off");
expectTrue(kvn.click(W, "Show on Display"), "Show on Display");
waitFor(function () { return windowOpen(D); }, "the display: " + kvn.windows());
waitFor(function () { return kvn.widgetProperty(W, "prompterDisplay", "text") === "Close Display"; }, "Close Display");
kvn.renderGapsStart();
waitForFrames(5, "frames on the display");
// The pointer over the display's black left margin: a grab draws it unless it is hidden.
outside("click-1964-540");
outside("grab-plain");
var placed = geometry("plain");
expectEqual([placed.X, placed.Y, placed.WIDTH, placed.HEIGHT], [1920, 0, 1920, 1080], "the display covers monitor 2");
[[1966, 544], [1970, 552], [1974, 560]].forEach(function (p) {
    kvn.log("expect-pixel plain.png " + p[0] + "," + p[1] + " #000000 24");
});
kvn.log("expect-text plain.png 1920,280,1920,150 Intro");
kvn.log("expect-text plain.png 1920,420,1920,150 HELLO PROMPTER");
// M on its physical key under a Russian layout (the key types a soft sign there).
// The grab waits for the display to repaint flipped: its pixels across the
// "HELLO PROMPTER" line change (the script stands still).
var textRow = [];
for (var x = 10; x < 1920; x += 20)
    textRow.push(x + ",470", x + ",495", x + ",520");
var plainRow = kvn.windowPixels(D, textRow.join(";"));
outside("layout-ru");
outside("key-Cyrillic_softsign");
waitFor(function () { return kvn.windowPixels(D, textRow.join(";")) !== plainRow; }, "the display flipped by M", 20000);
outside("grab-mirrored");
outside("layout-us");
// Escape closes it; opened again, it outlives the window.
outside("escape");
waitFor(function () { return !windowOpen(D); }, "Escape closes the display");
waitFor(function () { return kvn.widgetProperty(W, "prompterDisplay", "text") === "Show on Display"; },
        "Show on Display again");
expectTrue(kvn.click(W, "Show on Display"), "Show on Display again");
waitFor(function () { return windowOpen(D); }, "the display again");
expectTrue(kvn.clickButton(W, "Close"), "Close the window");
waitFor(function () { return !windowOpen(W); }, "the window closed");
kvn.sleep(300);
expectTrue(windowOpen(D), "the display stays after the window closed");
kvn.openDialog("teleprompter");
waitFor(function () { return kvn.widgetProperty(W, "prompterDisplay", "text") === "Close Display"; },
        "a new window knows the open display: " + kvn.windows() + " " + kvn.widgetProperty(W, "prompterDisplay", "text"));
expectTrue(kvn.click(W, "Close Display"), "Close Display");
waitFor(function () { return !windowOpen(D); }, "Close Display closes it");

// Save Script As into the read-only folder: a warning, the old file and "file" kept.
var locked = work + "/locked/old.txt";
expectEqual(kvn.exec("PrompterLoad", tp, locked), "", "PrompterLoad from the locked folder");
waitFor(function () { return input(tp).source.params.file === locked; }, "the file");
var probe = {};
// Each answer goes to its window as it opens; the warning is read before
// its OK, which waits for the step due before it.
kvn.answerModal("Yes", 1500);  // replace the existing file
kvn.when('kvn.widgetTexts(kvn.activeWindow()).indexOf("Unable to write") >= 0',
         'probe.warning = kvn.alert() + "|" + kvn.widgetTexts(kvn.activeWindow())', "", 2600);
kvn.answerModal("OK", 2900);
kvn.answerModal("Save", 1200);
expectTrue(kvn.click(W, "Save Script As..."), "Save Script As...");
eventually(function () {
    expectTrue((probe.warning || "").indexOf("Unable to write " + locked) >= 0, "the warning: " + probe.warning);
});
expectEqual(input(tp).source.params.file, locked, "the file stays");

// The settings tab: a font size edit reaches the parameters and the picture.
kvn.openInputSettings(tp, "Teleprompter");
var S = null;
waitFor(function () {
    S = kvn.windows().split("|").filter(function (t) { return t.indexOf("Input: ") === 0; })[0];
    return S && kvn.widgetTexts(S).indexOf("Phone remote: http://&lt;this computer&gt;:") >= 0;
}, "the Teleprompter tab: " + kvn.windows());
expectTrue(kvn.widgetTexts(S).indexOf("Script: " + locked) >= 0, "the tab's script status");
// A view is saved once the source's pictures of the change are in.
expectEqual(kvn.exec("PrompterTop", tp), "", "PrompterTop");
picturesSettled(tp, "the picture at the top");
expectTrue(kvn.saveView("Input1", "size96.png"), "the picture at 96 px");
var drawn = sourcePictures(tp);
expectTrue(kvn.typeInto(S, "96 px", "200", "return"), "size 200");
waitFor(function () { return input(tp).source.params.size === 200; }, "size 200 in params");
picturesSettled(tp, "the picture at 200 px", drawn);
expectTrue(kvn.saveView("Input1", "size200.png"), "the picture at 200 px");

// The Add Input page: an empty script is refused, talk.final.md titles the input.
kvn.openInputSelectModeless("Teleprompter");
var A = "Input Select";
waitFor(function () { return kvn.widgetTexts(A).indexOf("Teleprompter: the script scrolls smoothly") >= 0; }, "the Add Input page");
var pageScript = kvn.widgetProperty(A, "prompterPageScript", "plainText");
expectTrue(pageScript.indexOf("#") === 0, "the page starts with the default script");
expectTrue(kvn.typeInto(A, pageScript, ""), "the script selected");
expectTrue(kvn.key(A, "Delete"), "and deleted");
expectEqual(kvn.widgetProperty(A, "prompterPageScript", "plainText"), "", "an empty script");
kvn.when('kvn.widgetTexts(kvn.activeWindow()).indexOf("Please enter") >= 0',
         'probe.empty = kvn.widgetTexts(kvn.activeWindow())', "", 600);
kvn.answerModal("OK", 900);
expectTrue(kvn.clickButton(A, "OK"), "OK");
eventually(function () {
    expectTrue((probe.empty || "").indexOf("Please enter or load a script.") >= 0, "the refusal: " + probe.empty);
});
kvn.when('kvn.windows().split("|").indexOf("Load Script") >= 0',
         'kvn.typeInto("Load Script", "", ' + JSON.stringify(work + "/talk.final.md") + ', "return")', "", 10000);
expectTrue(kvn.click(A, "Load .txt / .md..."), "Load .txt / .md...");
waitFor(function () { return kvn.widgetTexts(A).indexOf("talk.final.md") >= 0; }, "the page's status");
var before = show().inputs.length;
expectTrue(kvn.clickButton(A, "OK"), "OK");
waitFor(function () { return show().inputs.length === before + 1; }, "the new input");
var made = show().inputs[before];
expectEqual([made.type, made.title, made.source.params.file], ["Teleprompter", "Teleprompter - talk.final",
                                                                work + "/talk.final.md"], "the new input");
"ok";
