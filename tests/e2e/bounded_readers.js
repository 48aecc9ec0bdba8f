// Hostile files made by bounded_readers.setup.sh, through the doors that
// read them: a GT title package whose document declares an entity of
// 65,000 characters used 1,000 times, a vendor preset, XML and RSS data
// sources reloading every second, XML records 200 levels deep under a
// path of five "//" steps, a GT text over 64 KB, a GT document of
// 4 million small elements, a kept element
// 20,000 levels deep and an element of 100,000 attributes; data sources
// that would pad a small CSV or JSON file to 25 million cells; a pipe and
// a device as a data source. Each is refused with its reason (the deep
// records are read, each once), at a peak of memory within twice its file
// (and what the running program takes meanwhile), the presets' refusals
// within a second of the program's processor time; /api, asked every 100
// ms throughout, answers within 100 ms of its own time
// (bounded_readers.check.sh).
var work = kvn.readFile("work-folder.txt");
startApiJudge();
function answers() { return kvn.readFile("api-times.txt").split("\n").filter(function (l) { return l; }).length; }
function memoryMb(key) {
    return Number(new RegExp(key + ":\\s+(\\d+)").exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function cpuSeconds() {  // user and system time of the whole program
    var fields = kvn.readFile("/proc/self/stat").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
}
function sizeMb(name) {
    return Number(kvn.readFile("sizes.txt").split("\n").filter(function (l) {
        return l.split(" ")[1] === name; })[0].split(" ")[0]) / 1048576;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function count(text) { return logText().split(text).length - 1; }
// What the running program itself may take beside a read (the HTTP
// server's answers to the judge meanwhile): the faults took gigabytes.
var noiseMb = 64;
// Reads run beside the GUI thread, which meanwhile goes on with what the
// case before left (the first pictures of the title inputs it added): a
// read is measured once the program's memory holds still.
function settled() {
    for (var last = memoryMb("VmRSS"), i = 0; i < 40; ++i) {
        kvn.sleep(250);
        var now = memoryMb("VmRSS");
        if (Math.abs(now - last) < 2)
            return;
        last = now;
    }
}
// One read's peak over the program and its processor time; with `twice`,
// the smaller of two reads, as the program's own work beside one comes
// and goes while a read that grows does so each time.
function measured(act, twice) {
    settled();
    kvn.hook("resetPeakMemory", "");
    var before = memoryMb("VmRSS"), cpu = cpuSeconds();
    var outcome = act();
    var read = {outcome: outcome, peak: memoryMb("VmHWM") - before, cpu: cpuSeconds() - cpu};
    if (!twice)
        return read;
    var again = measured(act, false);
    expectEqual(again.outcome, read.outcome, "the same outcome again");
    return again.peak < read.peak ? again : read;
}
// `most`: the peak allowed over the program, twice the file and the noise unless told.
function judged(name, what, act, most, twice) {
    var read = measured(act, twice), outcome = read.outcome, peak = read.peak, spent = read.cpu;
    most = most || 2 * sizeMb(name) + noiseMb;
    kvn.log(name + ": " + outcome + "; peak " + peak.toFixed(1) + " MB over the program for a file of " +
            sizeMb(name).toFixed(3) + " MB; " + spent.toFixed(2) + " s of processor time");
    expectTrue(peak <= most, what + ": a peak of " + peak.toFixed(1) + " MB, at most " + most.toFixed(1));
    return {outcome: outcome, cpu: spent};
}

expectEqual(kvn.exec("OpenPreset", "", work + "/good.kavr"), "", "the good show");
var from = answers() + 1;
waitFor(function () { return answers() >= from + 5; }, "/api answering before the reads", 10000);

var entities = "the document declares entities, which Kavren does not read";
judged("x.gtzip", "the title package", function () {
    var line = "GT title " + work + "/x.gtzip : Not a GT title document: " + entities;
    expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/x.gtzip"), "", "the title input is added");
    waitFor(function () { return count(line) > 0; }, "the package refused in the log", 10000);
    return line;
});
judged("long-text.gtxml", "the long GT text", function () {
    var line = "GT title " + work + "/long-text.gtxml : The text of layer \"Long\" is longer than 64 KB";
    expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/long-text.gtxml"), "", "the title input is added");
    waitFor(function () { return count(line) > 0; }, "the long text refused in the log", 10000);
    return line;
});
judged("many.gtxml", "the GT document of many elements", function () {
    var line = "GT title " + work + "/many.gtxml : Not a GT title document: the document holds more than 100000 elements";
    expectEqual(kvn.exec("AddInput", "", "Title|" + work + "/many.gtxml"), "", "the title input is added");
    waitFor(function () { return count(line) > 0; }, "the document refused in the log", 10000);
    return line;
});
[["entity.vmix", entities], ["deep.vmix", "XML elements nest deeper than 512 levels (line 3)", 50],
 ["attributes.vmix", "an element has more than 1024 attributes", 50]].forEach(function (c) {
    var read = judged(c[0], c[0], function () { return kvn.exec("OpenPreset", "", work + "/" + c[0]); }, c[2], true);
    expectEqual(read.outcome, "Not a valid vMix preset: " + c[1], c[0] + " refused");
    expectTrue(read.cpu < 1, c[0] + ": refused within a second of processor time: " + read.cpu.toFixed(2) + " s");
});
// The sources set up, then three reloads of each judged.
var failed = "Data source refresh failed: " + entities, first = count(failed);
kvn.updateState(JSON.stringify({dataSources: [
    {id: "x1", name: "Records", type: "XML", url: work + "/entity.xml", updateMs: 1000, options: {}},
    {id: "r1", name: "Feed", type: "RSS", url: work + "/entity.rss", updateMs: 1000, options: {}}]}));
waitFor(function () { return count(failed) >= first + 2; }, "the first load of each refused", 10000);
judged("entity.xml", "the data sources' reloads", function () {
    var before = count(failed);
    waitFor(function () { return count(failed) >= before + 6; }, "three reloads of each refused", 20000);
    return failed;
});
kvn.updateState(JSON.stringify({dataSources: []}));
// Each record once, however many routes of the path reach it.
judged("deep.xml", "the deep records", function () {
    kvn.updateState(JSON.stringify({dataSources: [{id: "d1", name: "Deep", type: "XML", url: work + "/deep.xml",
                                                   updateMs: 1000, options: {xpath: "//e//e//e//e//e"}}]}));
    var rows = function () {
        var source = show().dataSources.filter(function (d) { return d.id === "d1"; })[0];
        return source && source.tables.length ? source.tables[0].rows.length : 0;
    };
    waitFor(function () { return rows() > 0; }, "the deep records loaded", 10000);
    return rows();
});
expectEqual(show().dataSources[0].tables[0].rows.length, 196, "the records below four others, once each");
kvn.updateState(JSON.stringify({dataSources: []}));

// Tables padded past the cells' cap, and what is no file, refused at each
// reload: the first load of each, then three more of the tables judged.
var cap = "; a data source holds at most 1000000 cells";
var refusals = [
    ["wide.csv", "Excel/CSV", "The table \"wide.csv\" takes 25005000 cells (5001 columns × 5000 rows)" + cap],
    ["keys.json", "JSON", "The table \"Table1\" takes 66049 cells (257 columns × 257 rows) for the 257 its file gives; " +
                          "a table is padded to at most 64 times those"],
    ["table.pipe", "Excel/CSV", "Unable to open " + work + "/table.pipe: not a file"],
    ["/dev/zero", "Text", "Unable to open /dev/zero: not a file"]];
var sources = refusals.map(function (r, n) {
    return {id: "t" + n, name: r[0], type: r[1], url: r[0][0] === "/" ? r[0] : work + "/" + r[0], updateMs: 1000, options: {}};
});
function refused(r) { return count("Data source refresh failed: " + r[2]); }
var counted = refusals.map(refused), threads = Number(kvn.hook("threadCount", ""));
kvn.updateState(JSON.stringify({dataSources: sources}));
waitFor(function () { return refusals.every(function (r, n) { return refused(r) > counted[n]; }); },
        "the first load of each refused", 10000);
["wide.csv", "keys.json"].forEach(function (name, n) {
    judged(name, name + " reloaded", function () {
        var before = refused(refusals[n]);
        waitFor(function () { return refused(refusals[n]) >= before + 3; }, name + ": three reloads refused", 20000);
        return refusals[n][2];
    });
});
kvn.updateState(JSON.stringify({dataSources: []}));
// A load that waited on the pipe would hold its thread for good.
waitFor(function () { return Number(kvn.hook("threadCount", "")) <= threads; }, "every load's thread ended", 10000);
expectEqual(show().inputs.map(function (i) { return i.title; }).slice(0, 3), ["Good 1", "Good 2", "Good 3"],
            "the show as it was");
var marked = answers();
waitFor(function () { return answers() >= marked + 5; }, "/api answers after the reads", 10000);
kvn.writeFile("read-window.txt", from + " " + answers() + "\n");
"xml documents ok";
