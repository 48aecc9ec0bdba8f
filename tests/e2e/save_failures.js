// Saves that fail are shown, and stay shown until made good: a preset saved
// into a folder nobody may write (save_failures.setup.sh), then the data
// folder made unwritable under the running program (save_failures.peers.sh)
// so that last.kavr and settings.json cannot be written. Each failure stands
// on the status line ("Not saved: …", read from the widget and by tesseract
// from the window's picture), as the alert NOT SAVED and as a saveError
// element of GET /api (curl), until that file is written again.
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));
var requests = 0;
function request(name) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + name + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, "the peer's answer to " + name, 30000);
    return kvn.readFile("resp-" + n + ".txt");
}
// The saveError elements of GET /api, as "<document>: <text>".
function apiErrors() {
    var answer = request("api");
    expectEqual(answer.slice(0, 4), "200 ", "GET /api: " + answer.slice(0, 200));
    var found = [], re = /<saveError document="([^"]*)">([^<]*)<\/saveError>/g, m;
    while ((m = re.exec(answer)) !== null)
        found.push(m[1] + ": " + m[2]);
    return found;
}
// The tile's text; none while it is hidden.
function tile() { return kvn.widgetProperty("", "statusSaves", "text"); }
// Whether `shown` is `full`, or its start and end around an ellipsis.
function cutFrom(shown, full) {
    var parts = shown.split("\u2026");
    if (parts.length === 1)
        return shown === full;
    return parts.length === 2 && full.indexOf(parts[0]) === 0 &&
           full.lastIndexOf(parts[1]) === full.length - parts[1].length;
}
// The newest failure on the status line (cut in the middle when long; the
// tool tip has each whole, the newest first), the alert, and every failure
// in GET /api.
function stands(texts, what) {
    eventually(function () {
        if (!texts.length) {
            expectEqual(tile(), "", what + ": the status line");
        } else {
            var newest = texts[texts.length - 1].replace(/^[^:]*: /, "");
            var shown = tile(), tip = kvn.widgetProperty("", "statusSaves", "toolTip");
            expectTrue(cutFrom(shown, "Not saved: " + newest), what + ": the status line: " + shown);
            expectEqual(tip.split("\n")[0], newest, what + ": the tool tip");
        }
        expectEqual(kvn.alert() === "NOT SAVED", texts.length > 0, what + ": the alert (" + kvn.alert() + ")");
    });
    eventually(function () { expectEqual(apiErrors(), texts, what + ": GET /api"); });
}
stands([], "at the start");

// A preset into the locked folder.
var refused = kvn.exec("SavePreset", "", "locked/show.kavr");
expectTrue(/^Unable to save locked\/show\.kavr: cannot create a temporary file beside locked\/show\.kavr: (Operation not permitted|Permission denied)$/.test(refused),
           "the refused save names its reason: " + refused);
stands(["preset: " + refused], "the refused preset");
expectTrue(kvn.snapshotWindow("", "saves.png"), "the window's picture");
var r = kvn.widgetRect("", "statusSaves").split(" ")[0].split(",").map(Number);
kvn.log("expect-text saves.png " + [r[0] - 4, r[1] - 2, r[2] + 8, r[3] + 4].join(",") + " Not saved");
expectEqual(kvn.exec("SavePreset", "", "free.kavr"), "", "a save where it may");
stands([], "after the preset was saved");

// The data folder locked: the Last Preset and the settings.
expectEqual(kvn.exec("SetInputName", "1", "Before"), "", "a change before the lock");
waitFor(function () { return kvn.readFile("data/last.kavr").indexOf('"Before"') > 0; }, "last.kavr before the lock");
expectEqual(request("lock"), "locked\n", "the data folder locked");
var last = kvn.readFile("data/last.kavr");
expectEqual(kvn.exec("SetInputName", "1", "Locked out"), "", "a change for the Last Preset");
eventually(function () {
    expectTrue(apiErrors().some(function (e) { return e.indexOf("last.kavr: Unable to save ") === 0; }),
               "last.kavr's failure in GET /api");
});
kvn.updateSettings(JSON.stringify({recentPresets: []}));
// In the order they failed (the settings may have been saved first).
var errors;
eventually(function () {
    errors = apiErrors();
    expectEqual(errors.map(function (e) { return e.split(":")[0]; }).sort(), ["last.kavr", "settings.json"],
                "both failures");
});
kvn.log("failures: " + JSON.stringify(errors));
var lastError = errors.filter(function (e) { return e.indexOf("last.kavr:") === 0; })[0];
var settingsError = errors.filter(function (e) { return e.indexOf("settings.json:") === 0; })[0];
expectTrue(/^last\.kavr: Unable to save \/.*\/data\/last\.kavr: ./.test(lastError), "the Last Preset's: " + lastError);
expectTrue(/^settings\.json: Unable to save \/.*\/data\/settings\.json: ./.test(settingsError),
           "the settings': " + settingsError);
stands(errors, "the data folder locked");
var tip = kvn.widgetProperty("", "statusSaves", "toolTip");
expectTrue(tip.indexOf(lastError.replace(/^[^:]*: /, "")) >= 0 && tip.indexOf(settingsError.replace(/^[^:]*: /, "")) >= 0,
           "the tool tip lists both: " + tip);
expectEqual(kvn.readFile("data/last.kavr"), last, "last.kavr as it was");

// Unlocked: the next change writes each again.
expectEqual(request("unlock"), "unlocked\n", "the data folder writable");
expectEqual(kvn.exec("SetInputName", "1", "Back in"), "", "a change after the unlock");
eventually(function () {
    expectTrue(apiErrors().every(function (e) { return e.indexOf("last.kavr:") !== 0; }), "last.kavr written again");
});
kvn.updateSettings(JSON.stringify({recentPresets: []}));
stands([], "every file written again");
"save failures ok";
