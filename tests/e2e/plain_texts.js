// netns:
// time-limit: 300
// env: KVN_ZOOM_SIMULATE=1
// env: KVN_ZOOM_SIM_ARGS=--participants Anna --control zoom-control.jsonl
// Texts from outside that read as HTML naming files (plain_texts.setup.sh's
// names.txt: a picture, a table's background, a style's background and a
// style sheet, of the FIFO, /dev/zero or a JPEG of 10,000 scans; and
// ordinary names, one with "<" and "&") are shown as written wherever they
// reach the window, and nothing they name is read. The roads: an input's
// name set by SetInputName over the TCP API from the LAN (its card's tool
// tip, the Preview's label, the Input Settings window), a guest who joins
// a Video Call under such a name (the Call Manager's tiles and rows, the
// input's card), a participant who joins a (simulated) Zoom meeting under
// one (the Zoom Manager's row and its tool tip), and the cells of a CSV
// data source (their tool tips in the Data Sources window). Judged from outside for each: the FIFO never had a
// reader (plain_texts_watch.py counts every one; the script's own read
// proves it does), the frame clock's own longest gap stays under 400 ms,
// the program's resident memory grows by less than 200 MB, and what the
// labels and tips show is the text as written.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
kvn.writeFile("program-pid.txt", kvn.readFile("/proc/self/stat").split(" ")[0]);
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true, callCloud: false}
}));
var names = kvn.readFile("names.txt").split("\n").filter(function (line) { return line !== ""; });
function readers() { return Number(kvn.readFile("fifo-readers.txt")); }
function residentMb() {
    return Number(/VmRSS:\s+(\d+)/.exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function lan(query) { return lanCall("FUNCTION " + query); }
function hasLine(texts, line) { return texts.split("\n").indexOf(line) >= 0; }

// The judge sees a reader: the script's own read of the FIFO is counted
// and answered with its end.
waitFor(function () { return kvn.fileExists("fifo-readers.txt"); }, "the FIFO's judge", 10000);
expectEqual(readers(), 0, "no reader yet");
expectEqual(kvn.readFile("names.fifo"), "", "the script's own read of the FIFO ends");
waitFor(function () { return readers() === 1; }, "the script's read counted", 5000);

// `step` shows `text` somewhere; the FIFO unread, the frame clock never
// held, the memory flat. The gaps are counted while the script only waits
// (it runs on the GUI thread too), until frames after the step.
function judged(what, step) {
    var before = residentMb();
    kvn.frameGapsStart();
    step();
    kvn.sleep(200);
    var frames = Number(kvn.frameGapsOwn().split(",")[1]);
    waitFor(function () { return Number(kvn.frameGapsOwn().split(",")[1]) >= frames + 5; }, "frames after " + what,
            60000);
    var gap = Number(kvn.frameGapsOwn().split(",")[0]);
    var grown = residentMb() - before;
    kvn.log(what + ": the frame clock's longest gap " + gap + " ms of its own, " + grown.toFixed(0) + " MB more");
    expectEqual(readers(), 1, what + ": the FIFO was never opened");
    expectTrue(gap < 400, what + ": the frame clock held " + gap + " ms, less than 400");
    expectTrue(grown < 200, what + ": " + grown.toFixed(0) + " MB more, less than 200");
}
function cards() {
    return rects("", "kvn::InputCard").sort(function (a, b) { return a.x - b.x; });
}
// The tool tip of the card's title row.
function cardTip(number) {
    var card = cards()[number - 1];
    return kvn.tooltipAt("", card.x + 40, card.y + 9);
}
function inputSettingsTexts(key) {
    kvn.openInputSettings(key);
    var title = kvn.windows().split("|").filter(function (t) { return t.indexOf("Input: ") === 0; })[0] || "";
    var texts = kvn.shownTexts(title);
    kvn.closeWindows();
    return texts;
}

// --- An input's name from the LAN ---
var camera = kvn.addInput("Colour", JSON.stringify({colour: "#3366FF"}));
var number = input(camera).number;
expectEqual(kvn.exec("PreviewInput", camera), "", "the input in Preview");
names.forEach(function (name) {
    judged("the input named " + name, function () {
        expectEqual(lan("SetInputName Input=" + number + "&Value=" + encodeURIComponent(name)),
                    "FUNCTION OK Completed", "SetInputName from the LAN: " + name);
        waitFor(function () { return input(camera).title === name; }, "the name " + name);
        eventually(function () { expectEqual(cardTip(number), name, "the card's tool tip"); });
        var main = kvn.shownTexts("Kavren");
        expectTrue(hasLine(main, "QLabel: " + name), "the Preview's label shows " + name + ": " +
                   main.split("\n").join(" | "));
        var settings = inputSettingsTexts(camera);
        expectTrue(hasLine(settings, "QLabel: " + name), "Input Settings shows " + name + ": " +
                   settings.split("\n").join(" | "));
    });
});

// --- Guests' names ---
var W = "Call Manager";
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
var guested = [names[3], names[6]];  // the FIFO's picture, the JPEG's table
var calls = guested.map(function (name, i) {
    return kvn.addInput("VideoCall", JSON.stringify({call: {password: "pw" + i}}));
});
guested.forEach(function (name, i) {
    judged("a guest named " + name, function () {
        var joined = guests({do: "join", guest: "g" + i, name: name, password: "pw" + i, size: [320, 180],
                             wait: true});
        expectEqual([joined.status, joined.state], [200, "connected"], "the guest joins: " + joined.body);
        waitFor(function () { return input(calls[i]).title === name; }, "the guest's input named " + name, 10000);
        if (kvn.windows().split("|").indexOf(W) < 0)
            expectEqual(kvn.exec("CallManagerShowHide"), "", "the Call Manager");
        waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, "the Call Manager", 5000);
        var row = input(calls[i]).number + " " + name;
        eventually(function () {
            var texts = kvn.shownTexts(W);
            expectTrue(hasLine(texts, "QLabel: " + row), "the guest's row shows " + row + ": " +
                       texts.split("\n").join(" | "));
            expectTrue(hasLine(texts, "QLabel: " + name), "the guest's tile shows " + name + ": " +
                       texts.split("\n").join(" | "));
        });
        eventually(function () { expectEqual(cardTip(input(calls[i]).number), name, "the guest's card's tool tip"); });
    });
});
kvn.closeWindows();

// --- Meeting participants' names ---
var M = "Zoom Manager";
kvn.addInput("Zoom");
expectEqual(kvn.exec("ZoomJoinMeeting", "", "123-456-789,pw,x"), "", "ZoomJoinMeeting");
waitFor(function () { return JSON.parse(kvn.route("zoom")).state === "connected"; }, "the meeting", 15000);
kvn.openDialog("zoomManager");
var steps = "";
guested.forEach(function (name) {
    judged("a participant named " + name, function () {
        steps += JSON.stringify({join: name}) + "\n";
        kvn.writeFile("zoom-control.jsonl", steps);
        var at = [];
        waitFor(function () { at = kvn.listItemAt(M, name).split(",").map(Number); return at.length === 2; },
                "the participant's row: " + kvn.tableRows(M).split("\n").join(" / "), 10000);
        var tree = rectOf(M, "QTreeWidget");  // the tip is the name's column's, the first
        eventually(function () { expectEqual(kvn.tooltipAt(M, tree.x + 20, at[1]), name, "the row's tool tip"); });
    });
});
kvn.closeWindows();

// --- A data source's cells ---
kvn.updateState(JSON.stringify({dataSources: [{
    id: "names", name: "Names", type: "Excel/CSV", url: kvn.readFile("work-folder.txt") + "/names.csv", updateMs: 1000,
    options: {delimiter: ",", header: true}
}]}));
waitFor(function () {
    var sources = show().dataSources;
    return sources.length === 1 && sources[0].tables.length > 0 && sources[0].tables[0].rows.length === names.length;
}, "the CSV's rows", 20000);
expectEqual(show().dataSources[0].tables[0].rows.map(function (r) { return r[0]; }), names, "the cells as written");
judged("the data source's cells", function () {
    kvn.openDialog("dataSources");
    waitFor(function () { return kvn.widgetRect("Data Sources", "dataSourcePreview") !== ""; }, "the preview");
    var table = rectOf("Data Sources", "dataSourcePreview");
    var tips = [];
    eventually(function () {
        for (var y = table.y + 15; y < table.y + table.h && tips.length < names.length; y += 8) {
            var tip = kvn.tooltipAt("Data Sources", table.x + 60, y);
            if (tip !== "" && tips.indexOf(tip) < 0)
                tips.push(tip);
        }
        expectEqual(tips, names, "the cells' tool tips, as written");
    });
    kvn.closeWindows();
});
"ok";
