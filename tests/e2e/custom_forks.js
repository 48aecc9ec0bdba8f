// A Custom input whose script forks as it loads (50 children, and one
// whose child leaves the group with a session of its own): RemoveInput
// ends all of them, the group (pgrep -g, asked by custom_forks.peers.sh)
// and the one that left it; a second such input ends at quit
// (custom_forks.check.sh).
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360"}, ext: {custom: {python: "/usr/bin/python3"}}}));
var script = kvn.readFile("work-folder.txt") + "/forks.py";
function alive(pid) {
    var stat = "/proc/" + pid + "/stat";
    return kvn.fileExists(stat) && !/\) Z /.test(kvn.readFile(stat));
}
function started(file) {
    return kvn.readFile(file).split(" ").map(Number);
}

var first = kvn.addInput("Custom", JSON.stringify({params: {script: script}}));
waitFor(function () { return kvn.fileExists("first.txt"); }, "the script started its children", 20000);
var ids = started("first.txt");
var group = ids[0];
var children = ids.slice(1);
expectEqual(children.length, 52, "52 started");
expectTrue(children.every(alive), "all of them run");
kvn.writeFile("group.txt", String(group));
waitFor(function () { return kvn.fileExists("group-left.txt") && kvn.readFile("group-left.txt") !== "none"; },
        "the group seen", 5000);
kvn.log("before RemoveInput, group " + group + ": " + kvn.readFile("group-left.txt").split(" ").length + " processes");

expectEqual(kvn.exec("RemoveInput", first), "", "RemoveInput");
var took = waitFor(function () { return kvn.readFile("group-left.txt") === "none"; }, "the group ended", 5000);
kvn.log("the group ended " + took + " ms after RemoveInput");
waitFor(function () { return !children.some(alive); }, "every child ended, the one of its own session too", 5000);

// A second one runs to the end of the program.
kvn.addInput("Custom", JSON.stringify({params: {script: script}}));
waitFor(function () { return kvn.fileExists("second.txt"); }, "the second script started its children", 20000);
expectTrue(started("second.txt").slice(1).every(alive), "the second input's children run");
"custom forks ok";
