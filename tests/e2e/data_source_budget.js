// The data sources of a show share one memory budget (512 MB,
// docs/limits.md), counted as they load: a show of four XML sources of
// 23.6 MB each (5.9 million elements, a tree of more than a gigabyte each)
// has them refused with the budget's reason at a peak within the budget,
// and so are a small workbook and JSON of many keys (made by
// data_source_budget.setup.sh);
// switching between two such shows five times, each time once its loads
// run, leaves no load of a show replaced running (the loads' threads,
// "kvn-datasource", counted) and stays within the budget too.
// time-limit: 180
var work = kvn.readFile("work-folder.txt");
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function count(text) { return logText().split(text).length - 1; }
function loads() { return Number(kvn.hook("threadCount", "kvn-datasource")); }
var budget = 512, noise = 64;  // what the running program takes beside (the renderer, the log)
var refused = "Data source refresh failed: The data sources of the show would take more than 512 MB; " +
              "together they hold at most 512 MB";

function sources(prefix) {
    return [1, 2, 3, 4].map(function (n) {
        return {id: prefix + n, name: "Items " + prefix + n, type: "XML", url: work + "/items.xml", updateMs: 1000,
                options: {xpath: "/r/i"}};
    });
}
// Two shows of four such sources each, and one of none.
[["a", "four-a.kavr"], ["b", "four-b.kavr"]].forEach(function (s) {
    kvn.updateState(JSON.stringify({dataSources: sources(s[0])}));
    expectEqual(kvn.exec("SavePreset", "", work + "/" + s[1]), "", s[1] + " saved");
});
kvn.updateState(JSON.stringify({dataSources: []}));
expectEqual(kvn.exec("SavePreset", "", work + "/none.kavr"), "", "none.kavr saved");
expectEqual(kvn.exec("OpenPreset", "", work + "/none.kavr"), "", "the show of no sources");
waitFor(function () { return loads() === 0; }, "no load running before the shows", 20000);

kvn.hook("resetPeakMemory", "");
var before = memoryMb("VmRSS"), first = count(refused);
expectEqual(kvn.exec("OpenPreset", "", work + "/four-a.kavr"), "", "the show of four sources");
waitFor(function () { return count(refused) >= first + 4; }, "the budget refusing the sources' loads", 60000);
var peak = memoryMb("VmHWM") - before;
kvn.log("four sources: peak " + peak.toFixed(0) + " MB over the program; " + (count(refused) - first) + " refusals");
expectTrue(peak <= budget + noise, "four sources: a peak of " + peak.toFixed(0) + " MB, within " + budget + " MB");

// A workbook whose one shared string many cells name and JSON of many
// keys: refused (by the budget, or by the cap of the cells' text or number
// that its count meets first) at a peak within the budget.
expectEqual(kvn.exec("OpenPreset", "", work + "/none.kavr"), "", "the show of no sources again");
waitFor(function () { return loads() === 0; }, "no load running before the files", 20000);
[["book.xlsx", "Excel/CSV"], ["keys.json", "JSON"]].forEach(function (c) {
    kvn.hook("resetPeakMemory", "");
    var start = memoryMb("VmRSS"), failures = count("Data source refresh failed: ");
    kvn.updateState(JSON.stringify({dataSources: [{id: "f1", name: c[0], type: c[1], url: work + "/" + c[0],
                                                   updateMs: 1000, options: {}}]}));
    waitFor(function () { return count("Data source refresh failed: ") > failures; }, c[0] + " refused", 60000);
    kvn.updateState(JSON.stringify({dataSources: []}));
    waitFor(function () { return loads() === 0; }, c[0] + ": no load left", 20000);
    var line = logText().split("\n").filter(function (l) { return l.indexOf("Data source refresh failed: ") >= 0; }).pop();
    var high = memoryMb("VmHWM") - start;
    kvn.log(c[0] + ": peak " + high.toFixed(0) + " MB over the program; " + line);
    expectTrue(high <= budget + noise, c[0] + ": a peak of " + high.toFixed(0) + " MB, within " + budget + " MB");
});

// Five switches, each once the show's loads run.
kvn.hook("resetPeakMemory", "");
before = memoryMb("VmRSS");
var most = 0;
for (var i = 0; i < 5; ++i) {
    var preset = i % 2 ? "four-a.kavr" : "four-b.kavr";
    expectEqual(kvn.exec("OpenPreset", "", work + "/" + preset), "", "switch " + (i + 1) + " to " + preset);
    waitFor(function () { var n = loads(); most = Math.max(most, n); return n > 0; },
            "switch " + (i + 1) + ": the show's loads running", 20000);
}
expectEqual(kvn.exec("OpenPreset", "", work + "/none.kavr"), "", "the show of no sources at last");
waitFor(function () { var n = loads(); most = Math.max(most, n); return n === 0; },
        "no load left running after the switches", 20000);
peak = memoryMb("VmHWM") - before;
kvn.log("five switches: peak " + peak.toFixed(0) + " MB over the program; at most " + most + " loads at once");
expectTrue(peak <= budget + noise, "switching: a peak of " + peak.toFixed(0) + " MB, within " + budget + " MB");
"ok";
