// Zoom's meeting errors, each in the window that was used, read by
// tesseract. No Zoom input and no plug-in: the Zoom Manager's Connect says
// why it did not join (the text is not only in the log); the Zoom Setup
// opened from it checks the Meeting ID before it asks for an input.
var M = "Zoom Manager", S = "Zoom Setup";
function zoom() { return JSON.parse(kvn.route("zoom")); }
function readsIn(title, name, png, words) {
    expectTrue(kvn.snapshotWindow(title, png), title + ": the window's picture");
    var r = rectOf(title, name);
    kvn.log("expect-text " + png + " " + [r.x, r.y, r.w, r.h].join(",") + " " + words);
}
expectEqual(zoom().installed, false, "no plug-in");
kvn.openDialog("zoomManager");
waitFor(function () { return kvn.widgetTexts(M) !== ""; }, M);
expectTrue(kvn.clickButton(M, "Connect"), "Connect");
waitFor(function () { return kvn.widgetTexts(M).indexOf("Error: Add a Zoom input first") >= 0; },
        "the Manager says why: " + kvn.widgetTexts(M));
expectTrue(/Zoom: Add a Zoom input first/.test(kvn.readFile("data/logs/kavren.log")), "and the log");
readsIn(M, "zoomHeader", "manager.png", "Error: Add a Zoom input first");

expectTrue(kvn.clickButton(M, "Zoom Setup"), "Zoom Setup");
waitFor(function () { return kvn.widgetTexts(S) !== ""; }, S);
kvn.sleep(100);  // fitToScreen runs on the event loop's next turn
[["", "empty"], ["12345678", "eight digits"]].forEach(function (c, n) {
    if (c[0])
        expectTrue(kvn.typeInto(S, "", c[0], "stay"), "typed " + c[1]);
    expectTrue(kvn.clickButton(S, "Connect"), "Connect, " + c[1]);
    var said = kvn.widgetTexts(S);
    expectTrue(said.indexOf("The Meeting ID is 9 to 11 digits.") >= 0 && said.indexOf("Add a Zoom input first.") < 0,
               c[1] + ": " + said);
    readsIn(S, "setupError", "setup-" + n + ".png", "The Meeting ID is 9 to 11 digits.");
});
expectTrue(kvn.typeInto(S, "12345678", "123 456 789", "stay"), "nine digits");
expectTrue(kvn.clickButton(S, "Connect"), "Connect, nine digits");
expectTrue(kvn.widgetTexts(S).indexOf("Add a Zoom input first.") >= 0, "a good ID: " + kvn.widgetTexts(S));
readsIn(S, "setupError", "setup-id.png", "Add a Zoom input first.");
"ok";
