// A title at the layers' cap whose 1,000 layers of long texts take seconds
// to draw (title_slow_drawing.setup.sh) costs the GUI thread no more at
// each tick than none does: in Preview, its processor time over 100 ticks
// of the frame clock stays within a few times what it was before the title
// came. Removed while it is drawn, its drawing stops at its next layer:
// the program's processor time over the next 200 ticks stays near what it
// took with no title. The Add Input window's Title page opens at once, its
// preview drawn beside the GUI thread (the frame clock's own gaps stay
// short). /api/kavren, asked from outside every 100 ms meanwhile, answers
// every time (title_slow_drawing.check.sh).
// time-limit: 240
var work = kvn.readFile("work-folder.txt");
startApiJudge();
var pid = kvn.readFile("/proc/self/stat").split(" ")[0];
function seconds(stat) {  // user and system time of a /proc stat line
    var fields = stat.split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
}
function guiSeconds() { return seconds(kvn.readFile("/proc/self/task/" + pid + "/stat")); }
function programSeconds() { return seconds(kvn.readFile("/proc/self/stat")); }
function answers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
// Processor time over the next `ticks` ticks of the frame clock.
function overTicks(ticks, clock, what) {
    kvn.frameGapsStart();
    var before = clock();
    waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > ticks; }, what, 60000);
    return clock() - before;
}
var from = answers() + 1;
var guiFloor = overTicks(100, guiSeconds, "100 ticks with no title");
var programFloor = overTicks(200, programSeconds, "200 ticks with no title");
kvn.log("no title: the GUI thread " + guiFloor.toFixed(2) + " s over 100 ticks, the program " + programFloor.toFixed(2) +
        " s over 200");

expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/long.gtzip"), "", "the title of long layers added");
var title = show().inputs.filter(function (i) { return i.type === "Title"; })[0];
expectEqual(title.gt.fields.length, 1000, "its 1,000 layers, each a field");
kvn.exec("PreviewInput", title.key);
var gui = overTicks(100, guiSeconds, "100 ticks with the title in Preview");
kvn.log("in Preview: the GUI thread " + gui.toFixed(2) + " s over 100 ticks");
expectTrue(gui <= 3 * guiFloor + 0.5, "the GUI thread over 100 ticks: " + gui.toFixed(2) + " s, " + guiFloor.toFixed(2) +
           " s with no title");

expectEqual(kvn.exec("RemoveInput", title.key), "", "removed while it is drawn");
var after = overTicks(200, programSeconds, "200 ticks after the removal");
kvn.log("after the removal: the program " + after.toFixed(2) + " s over 200 ticks");
expectTrue(after <= 3 * programFloor + 0.5, "the program over 200 ticks after the removal: " + after.toFixed(2) +
           " s, " + programFloor.toFixed(2) + " s with no title");

kvn.frameGapsStart();
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 2; }, "ticks before the window", 20000);
kvn.openInputSelectModeless("Title");
waitFor(function () { return kvn.listItems("Input Select") !== ""; }, "the Add Input window", 20000);
waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) > 50; }, "50 ticks with the window", 20000);
var gaps = kvn.frameGapsOwn().split(",");
kvn.log("the Title page: frame gaps " + gaps.join(","));
expectTrue(Number(gaps[0]) < 500 && Number(gaps[4]) < 500,
           "no gap of the frame clock's own, nor a run of the GUI thread, of 0.5 s: " + gaps.join(","));
kvn.writeFile("api-window.txt", from + " " + answers() + "\n");
"ok";
