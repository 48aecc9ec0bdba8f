// A GT title package replaced under its name by another of the same size
// and modification time (gt_package_changed.peers.sh): ResetInput reads
// it again and draws the new package's picture, not the pictures the old
// one left, and data/gt keeps one folder for the package, the old
// version's removed (gt_package_changed.check.sh).
var work = kvn.readFile("work-folder.txt");
expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/title.gtzip"), "", "the red package added");
var title = show().inputs.filter(function (i) { return i.type === "Title"; })[0];
kvn.exec("CutDirect", title.key);
expectOutput("the red picture", [[300, 300, "#C80000"]]);
kvn.writeFile("swap-now", "");
waitFor(function () { return kvn.fileExists("swapped"); }, "the blue package in the red one's place", 10000);
expectEqual(kvn.exec("ResetInput", title.key), "", "the title read again");
expectOutput("the blue picture", [[300, 300, "#0000C8"]]);
"ok";
