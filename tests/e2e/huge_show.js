// Shows past the cap on inputs: a vendor preset and one of ours, each of
// 20,000 Blank inputs, are refused with the cap's text, the show as it was;
// /api (huge_show.peers.sh, judged by huge_show.check.sh) answers within
// 50 ms of the program's own time while they are read. At the cap (500
// inputs) an input more is refused.
var work = kvn.readFile("work-folder.txt");
startApiJudge();
function answers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
var before = show().inputs.length;

var from = answers() + 1;
["inputs20000.vmix", "inputs20000.kavr"].forEach(function (file) {
    var started = Date.now();
    var error = kvn.exec("OpenPreset", "", work + "/" + file);
    kvn.log(file + ": " + error + " (" + (Date.now() - started) + " ms)");
    expectEqual(error, "Unable to open " + work + "/" + file + ": the show has 20000 inputs; a show holds at most 500",
                file);
    expectEqual(show().inputs.length, before, file + ": the show as it was");
});
var marked = answers();
waitFor(function () { return answers() >= marked + 3; }, "/api answers after the refusals", 5000);
kvn.writeFile("open-window.txt", from + " " + answers() + "\n");

// At the cap: opened, and one more input is refused (show_at_cap.js judges
// the frame clock there).
expectEqual(kvn.exec("OpenPreset", "", work + "/inputs500.vmix"), "", "a show of 500 inputs");
expectEqual(show().inputs.length, 500, "all 500");
expectEqual(kvn.exec("AddInput", "", "colour|#FF0000"), "A show holds at most 500 inputs", "AddInput at the cap");
expectEqual(kvn.exec("CreateVirtualInput", "1"), "A show holds at most 500 inputs", "a virtual copy at the cap");
expectEqual(show().inputs.length, 500, "still 500");
expectEqual(kvn.exec("RemoveInput", "500"), "", "one removed");
expectEqual(kvn.exec("AddInput", "", "colour|#FF0000"), "", "and one added again");
"huge show ok";
