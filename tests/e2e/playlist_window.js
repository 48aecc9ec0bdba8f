// The PlayList window in the real program (dialog "playlist"): the show's
// play list is "Default", deleting the last one is refused with a warning
// (the check), ">" adds three inputs, a 90 s video reads "Auto 00:01:30",
// Start steps through the entries (<active>) and Previous / Next move the
// selection (the on-air mark in the list).
var W = "PlayList";
function lists() { return show().playLists; }
function entries() { return kvn.listItems(W).split("||")[1].split("|"); }
function isOpen(title) { return kvn.windows().split("|").indexOf(title) >= 0; }

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var clip = kvn.addInput("Video", JSON.stringify({path: work + "/ninety.mp4"}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
waitFor(function () { return (input(clip).duration || 0) >= 89000; }, "the clip's length", 10000);

kvn.openDialog("playlist");
waitFor(function () { return isOpen(W); }, "the PlayList window");
expectEqual(lists().map(function (l) { return l.name; }), ["Default"], "the one play list");

kvn.log("step delete-last");
kvn.answerModal("OK", 300);
expectTrue(kvn.click(W, "Delete PlayList"), "Delete PlayList");
expectEqual(lists().length, 1, "the last play list kept");

// ">" adds behind the selected entry, so each new one goes to the end.
[clip, red, green].forEach(function (key, n) {
    var at = kvn.listItemAt(W, input(key).number + " " + input(key).title);
    expectTrue(at, "the available input " + key);
    var xy = at.split(",");
    kvn.mouse(W, Number(xy[0]), Number(xy[1]), "click");
    expectTrue(kvn.clickTip(W, "Add to PlayList"), "add " + key);
    waitFor(function () { return lists()[0].items.length === n + 1; }, "entry " + (n + 1));
});
expectEqual(lists()[0].items.map(function (i) { return i.input; }), [clip, red, green], "the entries in order");
waitFor(function () { return entries()[0].replace(/^\*/, "").indexOf("(Auto 00:01:30)") > 0; },
        "the clip's automatic time (" + kvn.listItems(W) + ")");
expectTrue(/\(00:00:05\)$/.test(entries()[1]), "a colour's five seconds: " + entries()[1]);

kvn.updateState(JSON.stringify({playLists: [{name: "Default", manual: true, items: lists()[0].items}]}));
waitFor(function () { return lists()[0].manual === true; }, "manual steps");
expectTrue(kvn.click(W, "Start"), "Start");
waitFor(function () { return show().active === clip; }, "entry 1 on air");
waitFor(function () { return entries()[0].replace(/^\*/, "").indexOf("▶ ") === 0; }, "the on-air mark on entry 1");
expectTrue(kvn.click(W, "Next"), "Next");
waitFor(function () { return show().active === red; }, "entry 2 on air");
waitFor(function () { return entries()[1].replace(/^\*/, "").indexOf("▶ ") === 0; }, "the on-air mark on entry 2");
expectTrue(kvn.click(W, "Next"), "Next again");
waitFor(function () { return show().active === green; }, "entry 3 on air");
expectTrue(kvn.click(W, "Previous"), "Previous");
waitFor(function () { return show().active === red; }, "entry 2 on air again");
waitFor(function () { return kvn.click(W, "Stop"); }, "Start reads Stop");
waitFor(function () { return !show().outputsStatus || show().outputsStatus.playList !== true; }, "stopped", 5000);
