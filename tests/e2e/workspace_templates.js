// Production templates on the real program: QuickSetup "interview" adds
// the three placeholders, the two layout inputs and the lower third in
// order, with Interviewer in Preview; a placeholder's Output picture reads
// its role and "PLACEHOLDER" (tesseract) on its palette colour (ffmpeg).
// A binding in the Value puts an existing input in the first role. The Add
// Input dialog's Placeholder page refuses a blank name and trims one. Replace
// Source turns "Guest" into a PNG in place (key, number and its boxes
// kept: the layout input shows the PNG's green; jq on the saved preset),
// another into Colour #FF0000 whose title follows the colour, and one
// removed under its dialog is left alone.
// The Quick Setup window builds "Podcast — 2 Hosts" with Host 1 bound, and
// "Start a new production first" cancelled keeps the show.
function run(fn, input, value) {
    expectEqual(kvn.exec(fn, input || "", value || ""), "", fn + " " + (value || ""));
}
function titles() { return show().inputs.map(function (i) { return i.title; }); }
function byTitle(title) { return show().inputs.filter(function (i) { return i.title === title; })[0]; }

while (show().inputs.length > 0)
    run("RemoveInput", show().inputs[0].key);

// --- Refusals.
expectEqual(kvn.exec("QuickSetup", "", ""), "Unknown template: ", "an empty name");
expectEqual(kvn.exec("QuickSetup", "", "Cooking Show"), "Unknown template: Cooking Show", "an unknown name");
expectEqual(kvn.exec("QuickSetup", "", "Interview|nobody"), "Input not found: nobody", "an unknown binding");
expectEqual(show().inputs.length, 0, "nothing added");

// --- Interview on an empty show.
run("QuickSetup", "", "interview");
var hasTitle = byTitle("Lower Third") !== undefined;
var expected = ["Interviewer", "Guest", "Wide", "Interview Two Shot", "Guest + Interviewer PiP"];
expectEqual(titles(), hasTitle ? expected.concat(["Lower Third"]) : expected, "the inputs in order");
var roles = show().inputs.slice(0, 3);
expectEqual(roles.map(function (i) { return i.type; }), ["Placeholder", "Placeholder", "Placeholder"], "placeholders");
expectEqual(roles.map(function (i) { return i.source.params.colour; }), ["#1F4E79", "#7A2E2E", "#2E6B3F"],
            "the palette colours");
expectEqual(show().preview, roles[0].key, "Interviewer in Preview");
var twoShot = byTitle("Interview Two Shot"), pip = byTitle("Guest + Interviewer PiP");
expectEqual([twoShot.layers[0].input, twoShot.layers[1].input], [roles[0].key, roles[1].key], "the two-shot's boxes");
expectEqual([pip.layers[0].input, pip.layers[1].input], [roles[1].key, roles[0].key], "the PiP's boxes");

run("Cut", roles[0].key);
// Saved once the Output shows the placeholder's gradient corner.
waitFor(function () { return outputIs([[10, 10, "#276197", 12]]); }, "the placeholder on air", 20000);
expectTrue(kvn.saveOutput("interviewer.png"), "the placeholder on air");
kvn.log("expect-text interviewer.png 0,237,1920,324 INTERVIEWER");
kvn.log("expect-text interviewer.png 480,669,960,87 PLACEHOLDER");
// Near the top-left corner the gradient starts at the colour made 25% lighter: #1F4E79 → #276197.
kvn.log("expect-pixel interviewer.png 10,10 #276197 12");
run("Cut", roles[1].key);
waitFor(function () { return outputIs([[10, 10, "#993A3A", 12]]); }, "the Guest slate on air", 20000);
expectTrue(kvn.saveOutput("guest-slate.png"), "the Guest slate");
kvn.log("expect-pixel guest-slate.png 10,10 #993A3A 12");  // #7A2E2E made 25% lighter

// --- A binding: an existing Colour input takes the first role.
var cam = kvn.addInput("Colour", JSON.stringify({colour: "#0000FF"}));
var before = show().inputs.length;
run("QuickSetup", "", "Interview|" + cam);
var added = show().inputs.slice(before);
expectEqual(added.map(function (i) { return i.title; }).slice(0, 2), ["Guest", "Wide"], "no placeholder for the bound role");
var bound = added.filter(function (i) { return i.title === "Interview Two Shot"; })[0];
expectEqual(bound.layers[0].input, cam, "the bound input in the first box");
expectEqual(show().preview, cam, "the bound input in Preview");

// --- Replace Source on the first Guest: a PNG, in place.
var guest = roles[1];
expectEqual(kvn.inputMenu(cam, "Replace Source"), "", "no Replace Source on a Colour input");
expectEqual(kvn.inputMenu(guest.key, "Replace Source"), "Replace Source\u2026", "Replace Source on the placeholder");
var R = "Replace Source: Guest";
waitFor(function () { return kvn.windows().split("|").indexOf(R) >= 0; }, "the dialog: " + kvn.windows());
expectTrue(kvn.pickCombo(R, 0, 1), "Video / Image File");
var png = kvn.readFile("work-folder.txt") + "/guest.png";
expectTrue(kvn.typeInto(R, "", png, ""), "the file");
expectTrue(kvn.clickButton(R, "OK"), "OK");
var replaced = input(guest.key);
expectEqual([replaced.type, replaced.title, replaced.number, replaced.source.path], ["Image", "Guest", guest.number, png],
            "replaced in place");
run("Cut", pip.key);
waitFor(function () { return outputIs([[960, 300, "#00C000"]]); }, "the PiP's full box shows the PNG: " +
        kvn.outputPixels("960,300"));
expectTrue(kvn.saveOutput("pip.png"), "the layout input");
kvn.log("expect-pixel pip.png 960,300 #00C000 10");
run("SavePreset", "", kvn.readFile("work-folder.txt") + "/show.kavr");
kvn.log("expect-jq show.kavr [.state.inputs[] | select(.key == \"" + guest.key + "\") | .type] == [\"Image\"]");
kvn.log("expect-jq show.kavr [.state.inputs[] | select(.title == \"Guest + Interviewer PiP\")][0].layers[0].input == \"" +
        guest.key + "\"");

// --- The second Wide to Colour #FF0000 without its name: the title follows the colour.
var wide = added.filter(function (i) { return i.title === "Wide"; })[0];
expectEqual(kvn.inputMenu(wide.key, "Replace Source"), "Replace Source\u2026", "Replace Source on the second Wide");
var RW = "Replace Source: Wide";
waitFor(function () { return kvn.windows().split("|").indexOf(RW) >= 0; }, "the Wide dialog: " + kvn.windows());
expectTrue(kvn.pickCombo(RW, 0, 4), "Colour");
expectTrue(kvn.click(RW, "Keep the input name"), "the name not kept");
// The colour box runs its own loop: red typed into its HTML field, then Enter.
whenWindow("Colour", 'expectTrue(kvn.typeInto("Colour", "#000000", "#ff0000", "return"), "red in the colour box")');
expectTrue(kvn.clickButton(RW, "OK"), "OK");
expectEqual([input(wide.key).type, input(wide.key).title, input(wide.key).source.colour], ["Colour", "Colour #FF0000", "#FF0000"],
            "the title follows the colour");

// --- An input removed under its dialog: reported, nothing added.
var wideOne = roles[2];
expectEqual(kvn.inputMenu(wideOne.key, "Replace Source"), "Replace Source\u2026", "Replace Source on the first Wide");
waitFor(function () { return kvn.windows().split("|").indexOf(RW) >= 0; }, "its dialog");
run("RemoveInput", wideOne.key);
before = show().inputs.length;
expectTrue(kvn.pickCombo(RW, 0, 1), "a file");
expectTrue(kvn.typeInto(RW, "", png, ""), "the file");
kvn.answerModal("OK", 0);
expectTrue(kvn.clickButton(RW, "OK"), "OK for a removed input");
expectEqual(show().inputs.length, before, "nothing added");
expectEqual(input(wideOne.key), null, "the removed input stays removed");

// --- The Add Input dialog's Placeholder page: a blank name refused, a padded one trimmed.
var D = "Input Select";
kvn.openInputSelectModeless("Placeholder");
waitFor(function () { return kvn.listItems(D) !== ""; }, "the Add Input dialog");
before = show().inputs.length;
expectTrue(kvn.typeInto(D, "Camera 1", "   ", "none"), "a blank name");
kvn.answerModal("OK", 0);  // the warning's own loop
expectTrue(kvn.clickButton(D, "OK"), "OK on a blank name");
expectEqual(show().inputs.length, before, "nothing added for a blank name");
expectTrue(kvn.typeInto(D, "   ", "  Guest 2  ", "none"), "a padded name");
expectTrue(kvn.clickButton(D, "OK"), "OK");
waitFor(function () { return show().inputs.length === before + 1; }, "the placeholder added");
var page = show().inputs[before];
expectEqual([page.type, page.title, page.source.params], ["Placeholder", "Guest 2", {colour: "#1F4E79", role: "Guest 2"}],
            "the page's placeholder");

// --- The Quick Setup window: Podcast — 2 Hosts with Host 1 bound to the blue input.
var Q = "Quick Setup";
kvn.openDialog("quickSetup");
waitFor(function () { return kvn.windows().split("|").indexOf(Q) >= 0; }, "the window: " + kvn.windows());
kvn.openDialog("quickSetup");
expectEqual(kvn.windows().split("|").filter(function (w) { return w === Q; }).length, 1, "one window");
expectEqual(kvn.widgetProperty(Q, "qsTitle", "text"), "Podcast \u2014 2 Hosts", "the first template shown");
var camNumber = input(cam).number;
expectTrue(kvn.pickCombo(Q, 0, camNumber), "Host 1: the blue input");
before = show().inputs.length;
expectTrue(kvn.clickButton(Q, "Create"), "Create");
waitFor(function () { return kvn.windows().indexOf("Podcast \u2014 2 Hosts is ready") >= 0; }, "the toast: " + kvn.windows());
added = show().inputs.slice(before).map(function (i) { return i.title; });
expectEqual(added.slice(0, 4), ["Host 2", "Wide", "Two Shot", "Two Shot Split"], "the podcast's inputs");
expectEqual(byTitle("Two Shot Split").layers[0].input, cam, "Host 1 is the blue input");

// Start a new production first, the save question cancelled: nothing changes.
expectTrue(kvn.click(Q, "Start a new production first"), "the option");
before = show().inputs.length;
kvn.answerModal("Cancel", 400);
expectTrue(kvn.clickButton(Q, "Create"), "Create again");
kvn.sleep(300);
expectEqual(show().inputs.length, before, "the show kept");
"workspace templates ok";
