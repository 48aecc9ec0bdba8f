// The MultiCorder window on a laptop's screen, as an operator meets it:
// every row of the table whole (each Record button inside its own row, the
// rows one below the other however long the folder), and Close closes it.
// screen: 1366x768 1
// peers: desktop
var M = "MultiCorder";
kvn.updateSettings(JSON.stringify({multiCorder: {folder: "/srv/recordings/" + new Array(121).join("take-")}}));
for (var i = 0; i < 3; ++i)
    kvn.addInput("Colour", JSON.stringify({colour: "#203040"}));
kvn.openDialogAsync("multiCorder");
waitFor(function () { return kvn.windows().split("|").indexOf(M) >= 0; }, "the MultiCorder window");
expectTrue(kvn.click(M, "Show unsupported inputs"), "Show unsupported inputs");
// Judged once the table has laid its rows out (it does so on a later turn).
eventually(function () {
    var buttons = rects(kvn.widgetRects(M, "rowRecord")).sort(function (a, b) { return a.y - b.y; });
    expectTrue(buttons.length >= 5, "a Record button on each input's row: " + JSON.stringify(buttons));
    var table = rectOf(M, "QTableWidget");
    var ticks = rects(kvn.widgetRects(M, "QCheckBox")).filter(function (r) { return r.x < table.x + 60; });
    for (var b = 1; b < buttons.length; ++b)
        expectTrue(buttons[b].y >= buttons[b - 1].y + buttons[b - 1].h,
                   "row " + b + " below the one before: " + JSON.stringify(buttons));
    buttons.forEach(function (r, n) {
        var box = ticks.filter(function (t) { return t.y < r.y + r.h && t.y + t.h > r.y; })[0];
        expectTrue(box !== undefined && box.y >= r.y - 1 && box.y + box.h <= r.y + r.h + 1,
                   "row " + n + "'s check box within the row of its Record button: " + JSON.stringify([box, r]));
        expectTrue(r.y + r.h <= table.y + table.h, "row " + n + " inside the table: " + JSON.stringify([r, table]));
    });
});
expectTrue(kvn.clickButton(M, "Close"), "Close");
waitFor(function () { return kvn.windows().split("|").indexOf(M) < 0; }, "the window closed");
"multicorder window ok";
