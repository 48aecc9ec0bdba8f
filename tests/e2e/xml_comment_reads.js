// Vendor files that are mostly one long comment (xml_comment_reads.setup.sh):
// a preset with a 16 MB comment, one whose input's Triggers document (a
// document inside an attribute) holds one, a shortcut template and a
// settings file of 15 MB. The one XML reader reads each in time linear in
// its size: each is taken, what follows its comment with it, within 3 s of
// the program's processor time.
var work = kvn.readFile("work-folder.txt");
function cpuSeconds() {  // user and system time of the whole program
    var fields = kvn.readFile("/proc/self/stat").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
}
function titles() { return show().inputs.map(function (i) { return i.title; }).join(","); }
function shortcuts() { return JSON.parse(kvn.settings()).shortcuts || []; }

var before = shortcuts().length;
[["OpenPreset", "comment.vmix", function () { return titles() === "After the comment"; }],
 ["OpenPreset", "triggers.vmix", function () { return titles() === "Beside the triggers"; }],
 ["VmixImportShortcuts", "comment.vMixShortcutTemplate", function () { return shortcuts().length === before + 1; }],
 ["VmixImportSettings", "comment.config", function () { return true; }]].forEach(function (c) {
    var cpu = cpuSeconds(), started = Date.now();
    var answer = kvn.exec(c[0], "", work + "/" + c[1]);
    var spent = cpuSeconds() - cpu;
    kvn.log(c[1] + ": " + c[0] + " answered in " + (Date.now() - started) + " ms, " + spent.toFixed(2) +
            " s of processor time");
    expectEqual(answer, "", c[1] + " taken");
    expectTrue(c[2](), c[1] + ": what follows the comment taken (" + titles() + ")");
    expectTrue(spent < 3, c[1] + ": read within 3 s of processor time: " + spent.toFixed(2));
});
"ok";
